/*
 * A process-wide map from a file's path, size and modification time to its frame count, guarded by
 * one mutex, plus a queue of the counts made since the last takeNewCounts. A changed size or
 * modification time gives a new key, so the old entry is never found again.
 */
#include "media/DecodedLengthCache.h"

#include <tuple>
#include <utility>

DecodedLengthCache& DecodedLengthCache::shared()
{
    // A function-local static, so its first construction is thread-safe and every caller shares
    // one cache.
    static DecodedLengthCache cache;
    return cache;
}

bool DecodedLengthCache::Key::operator<(const Key& other) const
{
    return std::tie(path, size, modified) < std::tie(other.path, other.size, other.modified);
}

DecodedLengthCache::Key DecodedLengthCache::keyFor(const juce::File& file)
{
    return {file.getFullPathName(), file.getSize(), file.getLastModificationTime().toMilliseconds()};
}

std::optional<juce::int64> DecodedLengthCache::find(const juce::File& file)
{
    // The key's file-system calls run before the lock is taken.
    const auto key = keyFor(file);
    const std::lock_guard<std::mutex> guard(lock);
    const auto found = frames.find(key);
    if (found == frames.end())
        return std::nullopt;
    return found->second;
}

void DecodedLengthCache::store(const juce::File& file, juce::int64 count)
{
    const auto key = keyFor(file);
    const std::lock_guard<std::mutex> guard(lock);
    if (frames.size() >= maxEntries)
        frames.clear();
    frames[key] = count;
    // No one takes them in a tool without a store: the oldest go first.
    if (newCounts.size() >= maxEntries)
        newCounts.erase(newCounts.begin());
    newCounts.push_back({key.path, key.size, key.modified, count});
}

void DecodedLengthCache::remember(const Count& count)
{
    const std::lock_guard<std::mutex> guard(lock);
    // Unlike store, a full map keeps what it has, so counts loaded from data.xml never push out
    // the ones decoded in this process.
    if (frames.size() >= maxEntries)
        return;
    frames[{count.path, count.size, count.modifiedMs}] = count.frames;
}

std::vector<DecodedLengthCache::Count> DecodedLengthCache::takeNewCounts()
{
    const std::lock_guard<std::mutex> guard(lock);
    // The exchange hands the queue over and leaves it empty in one locked step, so each count is
    // taken once.
    return std::exchange(newCounts, {});
}

void DecodedLengthCache::clear()
{
    const std::lock_guard<std::mutex> guard(lock);
    frames.clear();
    newCounts.clear();
}
