#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

// The show operator's settings: how long FADE takes to fade the playing track out before it stops,
// and the window in which a second GO is ignored (GoGuard). Per instance, saved with the project
// (ShowSettingsState).
//
// Threads: written by the message thread (the editor) and by setStateInformation on the host's
// state thread; read by the audio thread when a fade starts and by whichever thread takes a press.
struct ShowSettings
{
    static constexpr float defaultFadeToStopSeconds = 3.0f;
    static constexpr float shortestFadeToStopSeconds = 0.1f;
    static constexpr float longestFadeToStopSeconds = 30.0f;
    static constexpr float defaultGoWindowMs = 250.0f;
    static constexpr float longestGoWindowMs = 2000.0f;

    static float fadeToStopWithinRange(float seconds) noexcept
    {
        return std::isfinite(seconds)
                   ? juce::jlimit(shortestFadeToStopSeconds, longestFadeToStopSeconds, seconds)
                   : defaultFadeToStopSeconds;
    }
    static float goWindowWithinRange(float ms) noexcept
    {
        return std::isfinite(ms) ? juce::jlimit(0.0f, longestGoWindowMs, ms) : defaultGoWindowMs;
    }

    std::atomic<float> fadeToStopSeconds{defaultFadeToStopSeconds};
    // 0 turns the guard off.
    std::atomic<float> goWindowMs{defaultGoWindowMs};
};
