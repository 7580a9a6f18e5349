#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <mutex>
#include <optional>

#include <vector>

// Lengths that SndfileAudioReader learned by decoding whole files, or from a file's records once
// decoding its end confirmed them. The playlist entry, the track loader and the thumbnail each open
// a file in turn; with this they learn its length once. A
// file is known by its path, size and modification time, so a file rewritten in place is counted
// anew. The counts outlive the process in data.xml: the engine hands it the new ones (takeNewCounts)
// and gives back what it holds when it starts (remember), so that reopening a list of compressed
// files decodes none of those that did not change.
//
// Threads: any but the audio thread (it locks).
class DecodedLengthCache
{
public:
    struct Count
    {
        juce::String path;
        juce::int64 size = 0;
        juce::int64 modifiedMs = 0;
        juce::int64 frames = 0;
    };

    static DecodedLengthCache& shared();

    std::optional<juce::int64> find(const juce::File& file);
    // A count just made by decoding: kept, and handed out once by takeNewCounts.
    void store(const juce::File& file, juce::int64 frames);
    // A count made earlier (by another process), for the file as it was then.
    void remember(const Count& count);
    // The counts stored since the last call, oldest first (at most maxEntries).
    std::vector<Count> takeNewCounts();
    // Forgets every count, as a new process starts (tests and benchmarks).
    void clear();

private:
    struct Key
    {
        juce::String path;
        juce::int64 size = 0;
        juce::int64 modified = 0;
        bool operator<(const Key& other) const;
    };
    static Key keyFor(const juce::File& file);

    // Far more files than a playlist holds; beyond it the cache starts over rather than grow.
    static constexpr size_t maxEntries = 8192;

    std::mutex lock;
    std::map<Key, juce::int64> frames;
    std::vector<Count> newCounts;
};
