/*
 * Saves the preview gain as an attribute of the playlist element and reads it back. On read, only
 * a finite number written with digits, signs, points and exponents is taken, clamped to 0 to
 * largestGain.
 */
#include "engine/PreviewVolumeState.h"

#include "common/NumberText.h"

#include <cmath>

namespace
{
constexpr const char* previewVolumeAttribute = "previewVolume";
}

void PreviewVolumeState::write(const PreviewState& preview, juce::XmlElement& playlistElement)
{
    // Skipped at unity, so an untouched project gains no attribute.
    if (const auto gain = preview.gain.load(); gain != 1.0f)
        playlistElement.setAttribute(previewVolumeAttribute, NumberText::format((double)gain));
}

void PreviewVolumeState::read(const juce::XmlElement& playlistElement, PreviewState& preview)
{
    auto gain = 1.0f;
    if (playlistElement.hasAttribute(previewVolumeAttribute))
    {
        const auto text = playlistElement.getStringAttribute(previewVolumeAttribute).trim();
        const auto value = NumberText::parseFloat(text);
        // For example, "5" reads as 3 and "-1" as 0, while "abc", "inf" or an empty value leave 1.
        if (text.isNotEmpty() && text.containsOnly("0123456789.-+eE") && std::isfinite(value))
            gain = juce::jlimit(0.0f, largestGain, value);
    }
    // Assigned even when the attribute is absent, so loading a project without it resets an
    // earlier gain to 1.
    preview.gain = gain;
}
