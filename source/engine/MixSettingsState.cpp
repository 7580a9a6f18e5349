/*
 * Maps the crossfade and loudness target to playlist attributes, written only while on; absent or
 * out-of-range values read back as off.
 */
#include "engine/MixSettingsState.h"

#include "common/NumberText.h"

#include <cmath>

void MixSettingsState::write(const MixSettings& mix, juce::XmlElement& playlistElement)
{
    if (const auto crossfade = mix.crossfadeSeconds.load(); crossfade > 0.0f)
        playlistElement.setAttribute("crossfade", NumberText::format((double)crossfade));
    if (mix.targetEnabled.load())
        playlistElement.setAttribute("target", NumberText::format((double)mix.targetLufs.load()));
}

void MixSettingsState::read(const juce::XmlElement& playlistElement, MixSettings& mix)
{
    // NumberText reads text that is no number, and every non-finite value, as 0: off.
    const auto crossfade = NumberText::parseFloat(playlistElement.getStringAttribute("crossfade"));
    // Caps the crossfade at 60 seconds: "90" reads as 60, "-2" as 0.
    mix.crossfadeSeconds = crossfade > 0.0f ? juce::jmin(crossfade, 60.0f) : 0.0f;

    const auto target = NumberText::parseFloat(playlistElement.getStringAttribute("target"));
    // A usable target lies in [-70, 0): "-14" enables it; "0" or no attribute disables it and
    // leaves targetLufs as it was.
    const bool usable = playlistElement.hasAttribute("target") && target < 0.0f && target >= -70.0f;
    mix.targetEnabled = usable;
    if (usable)
        mix.targetLufs = target;
}
