/*
 * Implements the registry's lookups and removals as linear scans over the fixed arrays of atomic
 * slot and role pointers. find is the lock-free path: it acquire-loads each slot, so a stream
 * stored by insert with release is seen fully built. The other methods run with the owner's mutex
 * held. unregisterUnlessNamed clears the slot before it checks the roles, which is the order the
 * hand-over with the player depends on.
 */
#include "streaming/StreamRegistry.h"

TrackStream* StreamRegistry::find(juce::uint64 entryId, float outputSampleRate,
                                  ResamplingQuality quality) const noexcept
{
    for (const auto& slot : slots)
    {
        auto* stream = slot.load(std::memory_order_acquire);
        if (stream != nullptr && stream->getEntryId() == entryId &&
            stream->matches(outputSampleRate, quality))
            return stream;
    }
    return nullptr;
}

bool StreamRegistry::isNamed(const TrackStream* stream) const noexcept
{
    for (const auto& role : roles)
        if (stream != nullptr && role.load() == stream)
            return true;
    return false;
}

TrackStream* StreamRegistry::inRole(StreamRole role) const noexcept
{
    auto* stream = named(role);
    return isRegistered(stream) ? stream : nullptr;
}

bool StreamRegistry::isRegistered(const TrackStream* stream) const noexcept
{
    for (const auto& slot : slots)
        if (stream != nullptr && slot.load() == stream)
            return true;
    return false;
}

int StreamRegistry::freeSlot() const noexcept
{
    for (int i = 0; i < maxStreams; ++i)
        if (slots[(size_t)i].load() == nullptr)
            return i;
    return -1;
}

TrackStream* StreamRegistry::unregisterUnlessNamed(int slotIndex) noexcept
{
    auto& slot = slots[(size_t)slotIndex];
    auto* stream = slot.load();
    if (stream == nullptr)
        return nullptr;
    // Clearing before checking the roles is what makes the hand-over work. A player that names the
    // stream after this store will find it unregistered. A name set before this store is seen
    // here, and the slot is then put back.
    slot.store(nullptr);
    if (isNamed(stream))
    {
        slot.store(stream);
        return nullptr;
    }
    return stream;
}

void StreamRegistry::remove(TrackStream* stream) noexcept
{
    for (auto& slot : slots)
    {
        auto* expected = stream;
        slot.compare_exchange_strong(expected, nullptr);
    }
    for (auto& role : roles)
    {
        auto* expected = stream;
        role.compare_exchange_strong(expected, nullptr);
    }
}
