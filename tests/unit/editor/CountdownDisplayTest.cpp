#include "EditorTestSupport.h"

#include "editor/CountdownDisplay.h"
#include "editor/CountdownWarningSetting.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

using Field = CountdownDisplay::Field;

namespace
{
// 09:00:00 local time, where the clock field's times are read from.
juce::Time nineOClock()
{
    return juce::Time(2026, 11, 14, 9, 0, 0, 0, true);
}

ShowCountdown::Times playing(double trackLeft, double stopLeft,
                             ShowCountdown::StopKind kind = ShowCountdown::StopKind::listEnd)
{
    return {true, trackLeft, stopLeft, kind};
}

// The strip as the editor lays it out at its default size (800 wide) or its smallest (700).
struct Strip
{
    explicit Strip(int width = 784) { display.setSize(width, 48); }
    juce::Image draw(const ShowCountdown::Times& times, bool isPlaying = true)
    {
        display.show(times, isPlaying);
        return display.createComponentSnapshot(display.getLocalBounds());
    }

    const ScopedDefaultTheme theme;
    juce::Time now = nineOClock();
    CountdownDisplay display{[this] { return now; }};
};

const juce::Colour background(CountdownDisplay::backgroundArgb);

bool isInk(juce::Colour pixel)
{
    return pixels::contrastRatio(pixel, background) > 2.0;
}

// The smallest rectangle holding every pixel of `area` that stands out from the ground.
juce::Rectangle<int> inkBounds(const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Rectangle<int> bounds;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (isInk(image.getPixelAt(x, y)))
                bounds = bounds.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1)
                                          : bounds.getUnion(juce::Rectangle<int>(x, y, 1, 1));
    return bounds;
}

// The colour of the glyphs' solid cores: the commonest colour that stands out from the ground.
juce::Colour inkColour(const juce::Image& image, juce::Rectangle<int> area)
{
    std::map<juce::uint32, int> counts;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (const auto pixel = image.getPixelAt(x, y); isInk(pixel))
                ++counts[pixel.getARGB()];
    juce::uint32 commonest = background.getARGB();
    int most = 0;
    for (const auto& [argb, count] : counts)
        if (count > most)
            std::tie(commonest, most) = std::tie(argb, count);
    return juce::Colour(commonest);
}

// Runs of pixel columns with ink, separated by columns without: one per character drawn, for text
// whose characters each leave ink and stand apart.
int inkColumnRuns(const juce::Image& image, juce::Rectangle<int> area)
{
    int runs = 0;
    bool inRun = false;
    for (int x = area.getX(); x < area.getRight(); ++x)
    {
        const auto column = juce::Rectangle<int>(x, area.getY(), 1, area.getHeight());
        const auto hasInk = pixels::countPixels(image, column, isInk) > 0;
        if (hasInk && !inRun)
            ++runs;
        inRun = hasInk;
    }
    return runs;
}

int warningPixels(const juce::Image& image, juce::Rectangle<int> area)
{
    return pixels::countPixels(
        image, area,
        [](juce::Colour c) { return pixels::closeTo(c, juce::Colour(CountdownDisplay::warningArgb), 8); });
}
} // namespace

//==================================================================================================
TEST(CountdownFormat, TimesLeftShowInTenthsRoundedUpSoThatZeroMeansTimeIsUp)
{
    struct Case
    {
        double seconds;
        const char* text;
    };
    const Case cases[] = {
        {83.4, "-1:23.4"},
        {83.41, "-1:23.5"},      // rounded up: the time is not up before the display says so
        {83.4000001, "-1:23.4"}, // a float's hair above a tenth is no tenth more
        {0.05, "-0:00.1"},
        {0.0, "-0:00.0"},
        {754.5, "-12:34.5"},
        {3599.95, "-1:00:00.0"}, // hours from an hour on
        {3723.25, "-1:02:03.3"},
        {-5.0, "-0:00.0"}, // past the end
        {std::numeric_limits<double>::quiet_NaN(), "-0:00.0"},
        {std::numeric_limits<double>::infinity(), "-99:59:59.9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CountdownDisplay::formatTimeLeft(c.seconds), c.text) << c.seconds;
}

TEST(CountdownFormat, TheClockTimeIsLocalAndRoundedToTheNearestSecond)
{
    struct Case
    {
        juce::Time now;
        double ahead;
        const char* text;
    };
    const Case cases[] = {
        {nineOClock(), 83.4, "09:01:23"},
        {nineOClock(), 83.6, "09:01:24"},
        {nineOClock(), 3.0 * 3600.0, "12:00:00"},
        {juce::Time(2026, 11, 14, 23, 59, 59, 600, true), 0.0, "00:00:00"}, // over midnight
        {nineOClock(), -4.0, "09:00:00"},
        {nineOClock(), std::numeric_limits<double>::quiet_NaN(), "09:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CountdownDisplay::formatClockTime(c.now, c.ahead), c.text) << c.ahead;
}

//==================================================================================================
// Each field draws its value in digits that can be read from across a room, inside its own area,
// at the default width and, with the longest texts, at the smallest.
TEST(CountdownDisplay, DrawsBigDigitsInsideEachFieldAtTheDefaultAndTheSmallestWidth)
{
    for (const auto width : {784, 684})
    {
        SCOPED_TRACE(width);
        Strip strip(width);
        const auto image = strip.draw(playing(3723.2, 45296.7));
        EXPECT_EQ(strip.display.getText(CountdownDisplay::trackField), "-1:02:03.2");
        EXPECT_EQ(strip.display.getText(CountdownDisplay::stopField), "-12:34:56.7");
        EXPECT_EQ(strip.display.getText(CountdownDisplay::clockField), "21:34:57");
        for (const auto field :
             {CountdownDisplay::trackField, CountdownDisplay::stopField, CountdownDisplay::clockField})
        {
            SCOPED_TRACE((int)field);
            const auto area = strip.display.getValueArea(field);
            const auto ink = inkBounds(image, area);
            EXPECT_GE(ink.getWidth(), area.getWidth() / 2) << ink.toString();
            // Every character is drawn: none is left off for want of room.
            EXPECT_EQ(inkColumnRuns(image, area), strip.display.getText(field).length());
            // Nothing runs over the field's right edge towards the next caption.
            EXPECT_TRUE(inkBounds(image, area.withX(area.getRight()).withWidth(4)).isEmpty());
        }
    }

    // At the default width the digits of a track's time are about 28 pixels high.
    Strip strip;
    const auto image = strip.draw(playing(83.4, 754.5));
    const auto ink = inkBounds(image, strip.display.getValueArea(CountdownDisplay::trackField));
    EXPECT_GE(ink.getHeight(), 26);
    EXPECT_LE(ink.getHeight(), 36);
}

TEST(CountdownDisplay, TheTrackTimeTurnsToTheWarningColourInItsLastSecondsOnly)
{
    struct Case
    {
        double trackLeft;
        int warningSeconds;
        bool warning;
    };
    const Case cases[] = {
        {10.3, 10, false}, {10.05, 10, false}, // shown as 10.1
        {10.0, 10, true},  {9.7, 10, true},    {0.0, 10, true},
        {25.0, 30, true},  {31.0, 30, false},  {3.0, 0, false}, // 0: never
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.trackLeft) + " s left, warning from " + juce::String(c.warningSeconds));
        Strip strip;
        strip.display.setWarningSeconds(c.warningSeconds);
        const auto image = strip.draw(playing(c.trackLeft, c.trackLeft + 100.0));
        EXPECT_EQ(strip.display.isWarning(), c.warning);
        const auto track = warningPixels(image, strip.display.getValueArea(CountdownDisplay::trackField));
        if (c.warning)
        {
            EXPECT_GT(track, 100);
        }
        else
        {
            EXPECT_EQ(track, 0);
        }
        // Only the track's time warns.
        EXPECT_EQ(warningPixels(image, strip.display.getValueArea(CountdownDisplay::stopField)), 0);
        EXPECT_EQ(warningPixels(image, strip.display.getValueArea(CountdownDisplay::clockField)), 0);
    }
}

// Read from the pixels drawn: the ground, and the colour of the glyphs' cores, of the values and the
// captions, with and without the warning.
TEST(CountdownDisplay, TextHasAContrastOfAtLeastFourAndAHalfWithAndWithoutTheWarning)
{
    for (const auto trackLeft : {42.0, 4.0})
    {
        const auto warning = trackLeft < 10.0;
        SCOPED_TRACE(warning ? "warning" : "normal");
        Strip strip;
        const auto image = strip.draw(playing(trackLeft, 300.0, ShowCountdown::StopKind::stopMark));
        ASSERT_EQ(strip.display.isWarning(), warning);
        const auto ground = image.getPixelAt(1, 1);
        ASSERT_EQ(ground, background);

        const auto trackInk = inkColour(image, strip.display.getValueArea(CountdownDisplay::trackField));
        EXPECT_TRUE(pixels::closeTo(
            trackInk, juce::Colour(warning ? CountdownDisplay::warningArgb : CountdownDisplay::textArgb)))
            << trackInk.toString();
        EXPECT_GE(pixels::contrastRatio(trackInk, ground), 4.5) << trackInk.toString();
        for (const auto field : {CountdownDisplay::stopField, CountdownDisplay::clockField})
        {
            const auto ink = inkColour(image, strip.display.getValueArea(field));
            EXPECT_GE(pixels::contrastRatio(ink, ground), 4.5) << ink.toString();
        }
        for (const auto field :
             {CountdownDisplay::trackField, CountdownDisplay::stopField, CountdownDisplay::clockField})
        {
            const auto captionArea =
                juce::Rectangle<int>(strip.display.getValueArea(field).getX() - 48, 0, 48, 48);
            EXPECT_GE(pixels::strongestContrast(image, captionArea, ground), 4.5);
        }
    }
}

TEST(CountdownDisplay, SaysWhereTheShowStopsAndShowsNoTimesWithoutATrackNorAClockTimeWhilePaused)
{
    Strip strip;
    strip.draw(playing(20.0, 95.0, ShowCountdown::StopKind::stopMark));
    EXPECT_EQ(strip.display.getCaption(CountdownDisplay::stopField), "TO STOP");
    EXPECT_EQ(strip.display.getCaption(CountdownDisplay::clockField), "STOPS AT");
    EXPECT_EQ(strip.display.getText(CountdownDisplay::clockField), "09:01:35");

    strip.draw(playing(20.0, 95.0));
    EXPECT_EQ(strip.display.getCaption(CountdownDisplay::stopField), "TO END");
    EXPECT_EQ(strip.display.getCaption(CountdownDisplay::clockField), "ENDS AT");

    // While the intro runs, its talk-over time stands in the track's caption, in whole seconds.
    auto intro = playing(20.0, 95.0);
    intro.introSecondsLeft = 11.2;
    strip.draw(intro);
    EXPECT_EQ(strip.display.getCaption(CountdownDisplay::trackField), "INTRO 0:12");
    strip.draw(playing(20.0, 95.0));
    EXPECT_EQ(strip.display.getCaption(CountdownDisplay::trackField), "TRACK");

    strip.draw(playing(20.0, 95.0), false);
    EXPECT_EQ(strip.display.getText(CountdownDisplay::trackField), "-0:20.0");
    EXPECT_EQ(strip.display.getText(CountdownDisplay::clockField), "--:--:--");

    const auto image = strip.draw({}, true);
    EXPECT_EQ(strip.display.getText(CountdownDisplay::trackField), "-:--.-");
    EXPECT_EQ(strip.display.getText(CountdownDisplay::stopField), "-:--.-");
    EXPECT_EQ(strip.display.getText(CountdownDisplay::clockField), "--:--:--");
    EXPECT_FALSE(strip.display.isWarning());
    EXPECT_EQ(warningPixels(image, image.getBounds()), 0);
}

using editortest::RepaintCounter;

// The editor's timer shows the times five times a second: the strip is redrawn only when what it
// shows changes, and a paused show is not redrawn as the wall clock goes on.
TEST(CountdownDisplay, RepaintsOnlyWhenWhatItShowsChanges)
{
    Strip strip;
    strip.display.setVisible(true);
    strip.draw(playing(20.0, 95.0));
    auto* counter = new RepaintCounter();
    strip.display.setCachedComponentImage(counter);
    counter->repaints = 0;

    strip.display.show(playing(20.0, 95.0), true);
    strip.display.show(playing(19.96, 94.96), true); // the same tenths
    EXPECT_EQ(counter->repaints, 0);
    strip.display.show(playing(19.8, 94.8), true);
    EXPECT_GT(counter->repaints, 0);

    strip.display.show(playing(19.8, 94.8), false);
    counter->repaints = 0;
    strip.now = strip.now + juce::RelativeTime::seconds(5.0);
    strip.display.show(playing(19.8, 94.8), false);
    EXPECT_EQ(counter->repaints, 0) << "paused";
    strip.display.show(playing(19.8, 94.8), true);
    EXPECT_GT(counter->repaints, 0) << "playing: the clock time moves on";
    strip.display.setCachedComponentImage(nullptr);
}

//==================================================================================================
TEST(CountdownWarningSetting, ReadsWholeSecondsUpToAnHourAndTheDefaultForAnythingElse)
{
    struct Case
    {
        const char* text;
        int seconds;
    };
    const Case cases[] = {
        {"", 10}, // a config written before the countdown
        {"0", 0},      {"5", 5},   {" 30 ", 30}, {"3600", 3600}, {"3601", 10},
        {"99999", 10}, {"-3", 10}, {"abc", 10},  {"5.5", 10},    {"1e3", 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CountdownWarningSetting::parse(c.text), c.seconds) << "'" << c.text << "'";
}
