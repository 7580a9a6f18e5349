#include "engine/HostTransportFollower.h"

void HostTransportFollower::follow(juce::AudioPlayHead* playHead, TransportState& transport) noexcept
{
    if (!transport.followHost.load())
    {
        // Switching HOST on while the host plays then starts the player, as a host start would.
        hostWasPlaying = false;
        return;
    }
    if (playHead == nullptr)
        return;

    const auto position = playHead->getPosition();
    if (!position.hasValue())
        return;

    const auto playing = position->getIsPlaying();
    if (playing != hostWasPlaying)
        transport.stopped = !playing;
    hostWasPlaying = playing;
}
