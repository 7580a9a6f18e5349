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
    if (playing != hostWasPlaying)
        transport.stopped = !playing;
    hostWasPlaying = playing;
    if (!playing || !transport.followTimeline.load())
        return std::nullopt;
    if (const auto samples = position->getTimeInSamples())
        return *samples;
    return std::nullopt;
}
