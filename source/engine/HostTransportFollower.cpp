#include "engine/HostTransportFollower.h"

std::optional<juce::int64> HostTransportFollower::follow(juce::AudioPlayHead* playHead,
                                                         TransportState& transport) noexcept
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
    if (!position.hasValue())
        return std::nullopt;

    const auto playing = position->getIsPlaying();
    const auto samples = position->getTimeInSamples();
    if (samples.hasValue())
        transport.lastHostSample = *samples;
    const auto timeline = transport.followTimeline.load();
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
        return std::nullopt;
    return *samples;
}
