#include "engine/HostTransportFollower.h"

std::optional<juce::int64> HostTransportFollower::follow(juce::AudioPlayHead* playHead,
                                                         TransportState& transport, int numSamples) noexcept
{
    if (!transport.followHost.load())
    {
        // Switching HOST on while the host plays then starts the player, as a host start would.
        hostWasPlaying = false;
        return std::nullopt;
    }
    if (playHead == nullptr)
        return std::nullopt;

    const auto position = playHead->getPosition();
    const auto timeline = transport.followTimeline.load();
    if (!position.hasValue())
    {
        if (!hadPosition)
            transport.timelineWithoutPosition = timeline;
        if (!timeline || !hostWasPlaying || expectedSample < 0)
            return std::nullopt;
        const auto sample = expectedSample;
        expectedSample += numSamples;
        return sample;
    }
    hadPosition = true;

    const auto playing = position->getIsPlaying();
    const auto samples = position->getTimeInSamples();
    if (samples.hasValue())
        transport.lastHostSample = *samples;
    // Timeline mode without the host's position has nothing to lay the list against: it plays
    // nothing, and says so.
    const auto withoutPosition = timeline && !samples.hasValue();
    transport.timelineWithoutPosition = withoutPosition;
    // Once a position comes (or the mode follows play and stop again), a playing host starts it.
    if (playing != hostWasPlaying || withoutPosition || wasWithoutPosition)
        transport.stopped = !playing || withoutPosition;
    hostWasPlaying = playing;
    wasWithoutPosition = withoutPosition;
    if (!playing || !timeline || !samples.hasValue())
    {
        expectedSample = -1;
        return std::nullopt;
    }
    expectedSample = *samples + numSamples;
    return *samples;
}
