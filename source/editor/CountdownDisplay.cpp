/*
 * Draws the three-field countdown strip and keeps it current with as few repaints as possible.
 * show stores the latest times and the playing flag, builds each field's caption, value and
 * colour, and passes them to showField, which repaints a field only when one of those changed;
 * paint then draws the stored fields in the columns that resized laid out. The warning seconds are
 * kept here as well: the strip's menu or setWarningSeconds changes them and re-runs show with the
 * stored times, so the colour follows at once. Screen readers hear the same fields' text through
 * the accessibility handler.
 */
#include "editor/CountdownDisplay.h"

#include <cmath>

namespace
{
// A caption's column at the left of each field.
constexpr int captionWidth = 48;
constexpr float captionFontHeight = 11.0f;
// The longest time shown: a broken length or an infinite time still prints.
constexpr double longestShownSeconds = 99.0 * 3600.0 + 59.0 * 60.0 + 59.9;
// Shown in place of a time while there is no track, shaped like the formatted value it replaces.
const juce::String noTime = "-:--.-";
const juce::String noClockTime = "--:--:--";

// Tenths of a second shown for a time left, rounded up; a hair above a whole tenth (positions are
// floats) is not one more.
juce::int64 tenthsShown(double seconds)
{
    // NaN is caught before jlimit and infinity is clamped to the longest time. Worked: 1.23 s
    // gives ceil(12.3 - 0.001) = 13 tenths, while 1.2000001 s gives ceil(11.999...) = 12, not 13.
    const auto limited = std::isnan(seconds) ? 0.0 : juce::jlimit(0.0, longestShownSeconds, seconds);
    return juce::jmax((juce::int64)0, (juce::int64)std::ceil(limited * 10.0 - 1.0e-3));
}

juce::Font valueFont(float height)
{
    return juce::Font(juce::Font::getDefaultMonospacedFontName(), height, juce::Font::bold);
}
} // namespace

CountdownDisplay::CountdownDisplay(WallClock wallClock)
    : clock(std::move(wallClock))
{
    setName("countdownDisplay");
    setOpaque(true);
    setTooltip("Click to choose when the track's time turns red");
    setTitle("Countdown");
    // Space, F9 and F10 stay with the editor after a click here.
    setMouseClickGrabsKeyboardFocus(false);
    show({}, false);
}

//==================================================================================================
juce::String CountdownDisplay::formatTimeLeft(double seconds)
{
    const auto tenths = tenthsShown(seconds);
    // Splits the tenths into the shown parts. Worked: 5025 tenths give 0 hours, 8 minutes, 502 %
    // 60 = 22 seconds and tenth 5, so "-8:22.5"; 37234 tenths give "-1:02:03.4".
    const auto hours = tenths / 36000;
    const auto minutes = tenths / 600 % 60;
    const auto secs = tenths / 10 % 60;
    const auto text = juce::String(secs).paddedLeft('0', 2) + "." + juce::String(tenths % 10);
    if (hours > 0)
        return "-" + juce::String(hours) + ":" + juce::String(minutes).paddedLeft('0', 2) + ":" + text;
    return "-" + juce::String(minutes) + ":" + text;
}

juce::String CountdownDisplay::formatClockTime(juce::Time now, double secondsAhead)
{
    const auto ahead =
        std::isfinite(secondsAhead) ? juce::jlimit(0.0, longestShownSeconds, secondsAhead) : 0.0;
    // A non-finite or negative time ahead counts as 0, so the clock then shows the time now.
    const auto milliseconds = (double)now.toMilliseconds() + std::round(ahead * 1000.0);
    // Rounds to the nearest whole second by adding half a second before flooring: 14:05:32.600
    // shows as 14:05:33.
    const auto wholeSecond = std::floor((milliseconds + 500.0) / 1000.0) * 1000.0;
    return juce::Time((juce::int64)wholeSecond).formatted("%H:%M:%S");
}

// Zero seconds never warns. Worked with 10 s: 10.04 s left shows 101 tenths, above 100, so not yet
// red; at 10.0 s it shows 100 tenths and turns red.
bool CountdownDisplay::isWarningTime(const ShowCountdown::Times& times, int seconds)
{
    // Decided on the time as shown, so that the colour changes with the digits.
    return seconds > 0 && times.hasTrack && tenthsShown(times.trackSecondsLeft) <= (juce::int64)seconds * 10;
}

//==================================================================================================
void CountdownDisplay::show(const ShowCountdown::Times& times, bool playing)
{
    // Kept so that a change of the warning seconds can redraw with the last times without waiting
    // for the next call.
    lastTimes = times;
    lastPlaying = playing;
    warning = isWarningTime(times, warningSeconds);
    // Whether the show stops at a stop mark rather than at the list's end; it picks the captions
    // of the other two fields.
    const auto atMark = times.hasTrack && times.stopKind == ShowCountdown::StopKind::stopMark;

    // While the intro runs, the talk-over time left stands in the caption ("INTRO 0:12").
    const auto caption =
        times.hasTrack && times.introSecondsLeft > 0.0
            ? "INTRO " + juce::String((int)std::ceil(times.introSecondsLeft) / 60) + ":" +
                  juce::String((int)std::ceil(times.introSecondsLeft) % 60).paddedLeft('0', 2)
            : juce::String("TRACK");
    // Only the track field takes the warning colour; the other two always use the text colour.
    showField(trackField, caption, times.hasTrack ? formatTimeLeft(times.trackSecondsLeft) : noTime,
              warning ? warningArgb : textArgb);
    showField(stopField, atMark ? "TO STOP" : "TO END",
              times.hasTrack ? formatTimeLeft(times.stopSecondsLeft) : noTime, textArgb);
    // The injected clock is read only here, and only while a track plays.
    showField(clockField, atMark ? "STOPS AT" : "ENDS AT",
              times.hasTrack && playing ? formatClockTime(clock(), times.stopSecondsLeft) : noClockTime,
              textArgb);
}

void CountdownDisplay::showField(Field field, const juce::String& caption, const juce::String& text,
                                 juce::uint32 argb)
{
    auto& shown = fields[(size_t)field];
    // show runs on every tick, so an unchanged field must cost no repaint.
    if (shown.caption == caption && shown.text == text && shown.argb == argb)
        return;
    shown.caption = caption;
    shown.text = text;
    shown.argb = argb;
    // Only this field's own areas are redrawn, not the whole strip.
    repaint(shown.captionArea.getUnion(shown.valueArea));
}

void CountdownDisplay::setWarningSeconds(int seconds)
{
    // A negative value becomes 0, which never warns.
    warningSeconds = juce::jmax(0, seconds);
    show(lastTimes, lastPlaying);
}

void CountdownDisplay::chooseWarningSeconds(int seconds)
{
    setWarningSeconds(seconds);
    // The owner receives the value after clamping, not the one passed in.
    if (onWarningSecondsChosen != nullptr)
        onWarningSecondsChosen(warningSeconds);
}

//==================================================================================================
void CountdownDisplay::paint(juce::Graphics& g)
{
    // The component is marked opaque, so every paint must cover all of its pixels.
    g.fillAll(juce::Colour(backgroundArgb));
    for (const auto& field : fields)
        paintField(g, field);
}

void CountdownDisplay::paintField(juce::Graphics& g, const Shown& field) const
{
    g.setColour(juce::Colour(captionArgb));
    g.setFont(juce::Font(captionFontHeight, juce::Font::bold));
    // The caption may wrap to two lines and is never squeezed horizontally.
    g.drawFittedText(field.caption, field.captionArea, juce::Justification::centredLeft, 2, 1.0f);

    // As high as the strip allows, and narrower where the field is too narrow for the text.
    const auto area = field.valueArea.toFloat();
    auto font = valueFont(area.getHeight());
    const auto width = font.getStringWidthFloat(field.text);
    // Scales the height by the ratio of the widths: text 125 px wide at height 40 in a 100 px
    // field is redrawn at height 32.
    if (width > area.getWidth() && width > 0.0f)
        font = valueFont(area.getHeight() * area.getWidth() / width);
    g.setColour(juce::Colour(field.argb));
    g.setFont(font);
    g.drawText(field.text, area, juce::Justification::centredLeft, false);
}

void CountdownDisplay::resized()
{
    // Columns get equal integer widths: 604 px reduce to 596, giving three columns of 198 with 2
    // px left unused, each with a 48 px caption and a 146 px value area.
    auto area = getLocalBounds().reduced(4, 2);
    const auto columnWidth = area.getWidth() / numFields;
    for (auto& field : fields)
    {
        auto column = area.removeFromLeft(columnWidth);
        field.captionArea = column.removeFromLeft(captionWidth);
        field.valueArea = column.withTrimmedRight(4);
    }
}

juce::String CountdownDisplay::getSpokenText() const
{
    juce::StringArray parts;
    for (const auto& field : fields)
        if (field.text.isNotEmpty())
            parts.add((field.caption + " " + field.text).trim());
    return parts.joinIntoString(", ");
}

std::unique_ptr<juce::AccessibilityHandler> CountdownDisplay::createAccessibilityHandler()
{
    struct SpokenTimes : public juce::AccessibilityTextValueInterface
    {
        explicit SpokenTimes(const CountdownDisplay& d)
            : display(d)
        {
        }
        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override { return display.getSpokenText(); }
        void setValueAsString(const juce::String&) override {}
        const CountdownDisplay& display;
    };
    // The same menu a click opens.
    auto actions = juce::AccessibilityActions().addAction(juce::AccessibilityActionType::showMenu,
                                                          [this] { showWarningMenu(); });
    return std::make_unique<juce::AccessibilityHandler>(
        *this, juce::AccessibilityRole::staticText, std::move(actions),
        juce::AccessibilityHandler::Interfaces{std::make_unique<SpokenTimes>(*this)});
}

void CountdownDisplay::mouseDown(const juce::MouseEvent&)
{
    showWarningMenu();
}

void CountdownDisplay::showWarningMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader("Track time turns red");
    // Item ids are the seconds plus one: 0 is the menu dismissed.
    for (const auto seconds : warningChoices)
        menu.addItem(seconds + 1,
                     seconds == 0 ? juce::String("never") : "in the last " + juce::String(seconds) + " s",
                     true, seconds == warningSeconds);
    // The SafePointer lets a callback that arrives after the strip is deleted do nothing; a
    // dismissed menu returns 0 and changes nothing.
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this),
                       [display = juce::Component::SafePointer<CountdownDisplay>(this)](int result)
                       {
                           if (display != nullptr && result > 0)
                               display->chooseWarningSeconds(result - 1);
                       });
}
