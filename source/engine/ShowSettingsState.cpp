/*
 * Saves the fade-to-stop time and the GO window as playlist attributes, each only when it differs
 * exactly from its default. It reads them back through the range helpers in ShowSettings, so an
 * absent attribute, or one whose text is not a plain number, yields the default.
 */
#include "engine/ShowSettingsState.h"

#include "common/NumberText.h"

namespace
{
constexpr const char* fadeStopAttribute = "fadeStop";
constexpr const char* goWindowAttribute = "goWindow";

// NumberText reads text that is no number, and every non-finite value, as 0; an absent attribute
// is the default rather than 0.
float numberOr(const juce::XmlElement& element, const char* name, float fallback)
{
    if (!element.hasAttribute(name))
        return fallback;
    const auto text = element.getStringAttribute(name).trim();
    // The character filter and the empty check keep text such as "abc" or "" at the fallback
    // instead of the 0 that NumberText would give.
    return text.containsOnly("0123456789.-+eE") && text.isNotEmpty() ? NumberText::parseFloat(text)
                                                                     : fallback;
}
} // namespace

void ShowSettingsState::write(const ShowSettings& show, juce::XmlElement& playlistElement)
{
    if (const auto fade = show.fadeToStopSeconds.load(); fade != ShowSettings::defaultFadeToStopSeconds)
        playlistElement.setAttribute(fadeStopAttribute, NumberText::format((double)fade));
    if (const auto window = show.goWindowMs.load(); window != ShowSettings::defaultGoWindowMs)
        playlistElement.setAttribute(goWindowAttribute, NumberText::format((double)window));
}

void ShowSettingsState::read(const juce::XmlElement& playlistElement, ShowSettings& show)
{
    show.fadeToStopSeconds = ShowSettings::fadeToStopWithinRange(
        numberOr(playlistElement, fadeStopAttribute, ShowSettings::defaultFadeToStopSeconds));
    // Values are clamped after parsing: "45" for fadeStop reads as 30, and "-5" for goWindow reads
    // as 0, which turns the guard off.
    show.goWindowMs = ShowSettings::goWindowWithinRange(
        numberOr(playlistElement, goWindowAttribute, ShowSettings::defaultGoWindowMs));
}
