#include "engine/FadeToStop.h"

FadeToStop::FadeToStop(TransportState& transportToUse, VoiceMix& voicesToUse,
                       const ShowSettings& showToUse) noexcept
    : transport(transportToUse)
    , voices(voicesToUse)
    , show(showToUse)
    , seenPresses(transportToUse.fadeToStopPresses.load())
{
}

void FadeToStop::followPresses(bool sounding, float hostRate) noexcept
{
    const auto presses = transport.fadeToStopPresses.load();
    // Two presses since the last block are a press and a second one: at once.
    const auto count = juce::jmin((juce::uint32)2, presses - seenPresses);
    seenPresses = presses;
    if (!sounding)
    {
        // Nothing to fade: the press stops at once, like a second one.
        if (count > 0 && !transport.stopped.load())
            transport.stopped = true;
        fading = false;
        return;
    }
    for (juce::uint32 i = 0; i < count; ++i)
    {
        if (!fading)
        {
            const auto seconds = ShowSettings::fadeToStopWithinRange(show.fadeToStopSeconds.load());
            voices.fadePlayingOut(juce::jmax(1, juce::roundToInt((double)seconds * (double)hostRate)));
            fading = true;
        }
        else
        {
            voices.fadePlayingOut(juce::jmax(1, voices.rampFrames(hostRate)));
        }
    }
}

bool FadeToStop::hasFadedOut() noexcept
{
    if (!fading)
        return false;
    // A jump ramped the voice in again: the track plays on.
    if (!voices.isPlayingFadingOut())
    {
        fading = false;
        return false;
    }
    return voices.hasPlayingFallenSilent();
}
