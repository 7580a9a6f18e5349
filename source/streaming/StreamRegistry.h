#pragma once

#include "streaming/StreamRole.h"
#include "streaming/TrackStream.h"

#include <array>
#include <atomic>

// The open streams of one streamer (a fixed set of slots) and the roles that name them.
//
// Threads: the slots are written by the decoding owner (the loader, or an exact caller) with the
// owner's mutex held; the audio thread reads them without it (find). The roles are written by the
// thread that plays (setRole) and read by every thread. A stream named by a role is never taken
// out by unregisterUnlessNamed: the player names a stream before it checks that it is registered,
// the owner unregisters before it checks the names, so one of the two always sees the other.
class StreamRegistry
{
public:
    static constexpr int maxStreams = 16;

    //==============================================================================================
    // Any thread; real-time safe.
    TrackStream* find(juce::uint64 entryId, float outputSampleRate, ResamplingQuality quality) const noexcept;
    void setRole(StreamRole role, TrackStream* stream) noexcept { roles[index(role)].store(stream); }
    // The stream a role names, which may no longer be registered.
    TrackStream* named(StreamRole role) const noexcept { return roles[index(role)].load(); }
    bool isNamed(const TrackStream* stream) const noexcept;

    //==============================================================================================
    // Owner's mutex held.
    // The stream a role names if it is still registered (only then is the pointer safe to use).
    TrackStream* inRole(StreamRole role) const noexcept;
    bool isRegistered(const TrackStream* stream) const noexcept;
    TrackStream* get(int slot) const noexcept { return slots[(size_t)slot].load(); }
    int freeSlot() const noexcept;
    void insert(TrackStream* stream, int slot) noexcept
    {
        slots[(size_t)slot].store(stream, std::memory_order_release);
    }
    // Takes the slot's stream out unless a role names it; returns it when it did (to be freed after
    // the audio thread's grace period), else null.
    TrackStream* unregisterUnlessNamed(int slot) noexcept;
    // Takes the stream out and clears every role that names it (the caller owns the audio thread).
    void remove(TrackStream* stream) noexcept;

private:
    static size_t index(StreamRole role) noexcept { return (size_t)role; }

    std::array<std::atomic<TrackStream*>, maxStreams> slots{};
    std::array<std::atomic<TrackStream*>, numStreamRoles> roles{};
};
