/*
 * Exposes the waveform view to a screen reader as a slider whose value is the shown track's play
 * position. PositionValue asks the view which entry is shown, reads and moves the position through
 * PreviewPosition, and builds the spoken text with describe and formatTime. Every member first
 * calls shownEntry, so the value's text, range, read-only state and writes all switch together
 * between a track and the view's message.
 */
#include "editor/WaveformAccessibility.h"

#include "editor/PreviewPosition.h"
#include "editor/WaveformView.h"
#include "plugin/ReelboxProcessor.h"

#include <cmath>

namespace
{
// Far beyond any track; keeps the integer conversion of an absurd stored time defined.
constexpr float longestSpokenSeconds = 1.0e9f;

class PositionValue : public juce::AccessibilityValueInterface
{
public:
    PositionValue(WaveformView& viewToRead, ReelboxProcessor& processorToAsk)
        : view(viewToRead)
        , processor(processorToAsk)
    {
    }

    // Only a track with a waveform shown has a position that a click could move.
    bool isReadOnly() const override { return shownEntry() == nullptr; }

    double getCurrentValue() const override
    {
        auto* entry = shownEntry();
        return entry != nullptr ? (double)PreviewPosition::of(processor, *entry) : 0.0;
    }

    juce::String getCurrentValueAsString() const override
    {
        auto* entry = shownEntry();
        if (entry == nullptr)
            return view.getMessageText();
        // An entry without a title is spoken by its file name.
        return WaveformAccessibility::describe(
            {entry->getTitle().isNotEmpty() ? entry->getTitle() : juce::File(entry->getPath()).getFileName(),
             PreviewPosition::of(processor, *entry), entry->getLength(), entry->getCue(),
             entry->getLoopStart(), entry->getLoopEnd()});
    }

    void setValue(double seconds) override
    {
        // The time is clamped to the track, so 250 on a 200-second track moves the position to
        // 200.
        if (auto* entry = shownEntry())
            PreviewPosition::moveTo(processor, *entry,
                                    (float)juce::jlimit(0.0, (double)entry->getLength(), seconds));
    }

    // Seconds, as the value is.
    void setValueAsString(const juce::String& text) override { setValue(text.getDoubleValue()); }

    AccessibleValueRange getRange() const override
    {
        auto* entry = shownEntry();
        // An empty range is returned when there is no track or its length is zero or less.
        if (entry == nullptr || entry->getLength() <= 0.0f)
            return {};
        // Steps of one second over 0 to the length.
        return {{0.0, (double)entry->getLength()}, 1.0};
    }

private:
    // A non-empty message text means the view shows a message instead of a waveform, so no entry
    // counts as shown.
    PlaylistEntry* shownEntry() const { return view.getMessageText().isEmpty() ? view.getEntry() : nullptr; }

    WaveformView& view;
    ReelboxProcessor& processor;
};
} // namespace

WaveformAccessibility::WaveformAccessibility(WaveformView& view, ReelboxProcessor& processor)
    : juce::AccessibilityHandler(view, juce::AccessibilityRole::slider, {},
                                 Interfaces{std::make_unique<PositionValue>(view, processor)})
{
}

juce::String WaveformAccessibility::getHelp() const
{
    return "Click to move the play position; right-click to set the cue, the loop points and the fades";
}

juce::String WaveformAccessibility::formatTime(float seconds)
{
    // NaN reads as 0.
    const auto a = std::isnan(seconds) ? 0.0f : juce::jmin(std::abs(seconds), longestSpokenSeconds);
    // Truncates toward zero: 65.9 gives 65, spoken "1:05"; -0.5 gives "0:00" without a sign, while
    // -1.0 gives "-0:01".
    const auto whole = (juce::int64)a;
    return juce::String(seconds <= -1.0f ? "-" : "") + juce::String(whole / 60) + ":" +
           juce::String(whole % 60).paddedLeft('0', 2);
}

juce::String WaveformAccessibility::describe(const Points& points)
{
    auto text = points.title + ", position " + formatTime(points.position) + " of " +
                formatTime(points.length) + ", cue " + formatTime(points.cue);
    // The view draws a loop region only between a start and a later end.
    if (points.loopEnd > points.loopStart)
        text << ", loop " << formatTime(points.loopStart) << " to " << formatTime(points.loopEnd);
    return text;
}
