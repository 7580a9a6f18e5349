#pragma once

#include "engine/ShowCountdown.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

// The big countdown strip above the transport panel, to be read from across a room: the time left
// in the current track ("-1:23.4"), the time left until the show stops (at the next stop mark or the
// end of the list) and, while it plays, the local wall-clock time at which it will stop ("14:05:33"). The
// track's time turns to the warning colour in its last seconds (none when set to 0); a click on the strip
// offers the choices.
//
// The times are those of ShowCountdown, which follow the engine's sample clock; only the clock time
// reads the wall clock, through the clock it is given.
//
// Threads: message thread only.
class CountdownDisplay : public juce::Component, public juce::SettableTooltipClient
{
public:
    using WallClock = std::function<juce::Time()>;

    explicit CountdownDisplay(WallClock wallClock = &juce::Time::getCurrentTime);

    // Shows the times; repaints only the fields whose text or colour changed. The clock time is
    // shown only while the show plays: a paused show has no time it will stop at, and a clock
    // time that followed the wall clock would redraw a paused window every second.
    void show(const ShowCountdown::Times& times, bool playing);

    // Seconds before the track's end from which its time shows in the warning colour; 0 = never.
    void setWarningSeconds(int seconds);
    int getWarningSeconds() const { return warningSeconds; }
    // What a choice in the strip's menu does: sets the warning and tells the owner, which keeps it.
    void chooseWarningSeconds(int seconds);
    std::function<void(int)> onWarningSecondsChosen;
    // The menu's choices, in seconds (0 = off).
    static constexpr std::array<int, 7> warningChoices{0, 5, 10, 15, 20, 30, 60};

    // The three fields, left to right.
    enum Field
    {
        trackField,
        stopField,
        clockField,
        numFields
    };
    juce::String getText(Field field) const { return fields[(size_t)field].text; }
    juce::String getCaption(Field field) const { return fields[(size_t)field].caption; }
    // Where the field's value is drawn, in this component.
    juce::Rectangle<int> getValueArea(Field field) const { return fields[(size_t)field].valueArea; }
    bool isWarning() const { return warning; }

    // "-M:SS.t" (or "-H:MM:SS.t" from an hour on) of a time left, in tenths rounded up, so that
    // "-0:00.0" means the time is up; below 0 or not a number reads as 0.
    static juce::String formatTimeLeft(double seconds);
    // "HH:MM:SS", local time, of the whole second nearest to `now` plus `secondsAhead`.
    static juce::String formatClockTime(juce::Time now, double secondsAhead);
    // Whether the track's time shows in the warning colour.
    static bool isWarningTime(const ShowCountdown::Times& times, int warningSeconds);

    static constexpr juce::uint32 backgroundArgb = 0xff102030;
    static constexpr juce::uint32 textArgb = 0xffe6edf3;
    static constexpr juce::uint32 warningArgb = 0xffff6060;
    static constexpr juce::uint32 captionArgb = 0xffa0aab4;

    // What a screen reader hears: each shown field's caption and time ("LEFT -1:23.4, ...").
    juce::String getSpokenText() const;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& event) override;
    // Titled "Countdown", its value the spoken text; its menu action opens the warning's menu.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    // The menu of when the track's time turns red.
    void showWarningMenu();

private:
    struct Shown
    {
        juce::String caption;
        juce::String text;
        juce::uint32 argb = textArgb;
        juce::Rectangle<int> captionArea;
        juce::Rectangle<int> valueArea;
    };

    // Sets a field, repainting it when anything drawn changes.
    void showField(Field field, const juce::String& caption, const juce::String& text, juce::uint32 argb);
    void paintField(juce::Graphics& g, const Shown& field) const;

    WallClock clock;
    std::array<Shown, numFields> fields;
    ShowCountdown::Times lastTimes;
    bool lastPlaying = false;
    int warningSeconds = 10;
    bool warning = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CountdownDisplay)
};
