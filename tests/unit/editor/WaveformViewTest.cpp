#include "EditorTestSupport.h"

#include "editor/StopMarkSymbol.h"
#include "editor/WaveformPointMenu.h"
#include "editor/WaveformView.h"
#include "support/ProcessorRig.h"

#include <gtest/gtest.h>

#include <cmath>

using editortest::blended;
using editortest::closeTo;
using editortest::countPixels;
using editortest::mouseEvent;

namespace
{
void wheel(WaveformView& view, float deltaY, float deltaX = 0.0f)
{
    juce::MouseWheelDetails details{};
    details.deltaX = deltaX;
    details.deltaY = deltaY;
    view.mouseWheelMove(mouseEvent(view, {10.0f, 10.0f}, {10.0f, 10.0f}), details);
}

void drag(WaveformView& view, float dx)
{
    view.mouseDrag(mouseEvent(view, {300.0f + dx, 50.0f}, {300.0f, 50.0f}));
}

juce::DrawableRectangle& marker(WaveformView& view, int index)
{
    // Children: the scroll bar, then the position, cue and loop markers.
    return *dynamic_cast<juce::DrawableRectangle*>(view.getChildComponent(1 + index));
}

juce::ScrollBar& scrollBarOf(WaveformView& view)
{
    return *dynamic_cast<juce::ScrollBar*>(view.getChildComponent(0));
}

juce::Rectangle<float> boundsOf(juce::DrawableRectangle& drawable)
{
    return drawable.getRectangle().getBoundingBox();
}

const juce::Colour darkgrey(0xff555555);
} // namespace

class WaveformViewTest : public ::testing::Test
{
protected:
    editortest::ProcessorWithTracks tracks;
    ReelboxProcessor& processor = tracks.processor;
    juce::AudioFormatManager formats;

    void SetUp() override { formats.registerBasicFormats(); }
};

//==================================================================================================
TEST_F(WaveformViewTest, ZoomShowsTheWholeTrackAndNeverLessThanOneSecond)
{
    struct Case
    {
        double trackSeconds;
        double zoom;
        double span;
    };
    const Case cases[] = {
        {60.0, 0.0, 60.0},  {60.0, 0.3, 42.0}, {60.0, 0.99, 1.0}, {60.0, 5.0, 1.0},
        {60.0, -1.0, 60.0}, {0.5, 0.0, 1.0},   {0.5, 0.5, 1.0},   {0.5, 0.99, 1.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.trackSeconds) + " s at zoom " + juce::String(c.zoom));
        auto* entry = tracks.addTrack("t" + juce::String(processor.getNumEntries()) + ".wav", c.trackSeconds);
        WaveformView view(processor, formats);
        view.setSize(600, 160);
        view.setEntry(entry);
        view.setZoomFactor(c.zoom);
        EXPECT_NEAR(view.getVisibleRange().getLength(), c.span, 1.0e-4);
        // Zooming keeps the middle: at position 0 the track starts in the middle of the view.
        EXPECT_NEAR(view.getVisibleRange().getStart() + c.span / 2.0, 0.0, 1.0e-4);
    }
}

TEST_F(WaveformViewTest, WheelStepsZoomByATenthWithinLimits)
{
    auto* entry = tracks.addTrack("sixty.wav", 60.0);
    WaveformView view(processor, formats);
    view.setSize(600, 160);
    view.setEntry(entry);
    EXPECT_NEAR(view.getVisibleRange().getLength(), 60.0, 1.0e-4);

    for (int i = 0; i < 3; ++i)
        wheel(view, 1.0f);
    EXPECT_NEAR(view.getVisibleRange().getLength(), 42.0, 1.0e-3);

    wheel(view, 0.0f, 1.0f); // horizontal movement is ignored
    EXPECT_NEAR(view.getVisibleRange().getLength(), 42.0, 1.0e-3);

    for (int i = 0; i < 20; ++i)
        wheel(view, 0.5f);
    EXPECT_FLOAT_EQ(view.getZoom(), 0.99f);
    EXPECT_NEAR(view.getVisibleRange().getLength(), 1.0, 1.0e-6);

    for (int i = 0; i < 20; ++i)
        wheel(view, -1.0f);
    EXPECT_FLOAT_EQ(view.getZoom(), 0.0f);
    EXPECT_NEAR(view.getVisibleRange().getLength(), 60.0, 1.0e-4);

    // A new entry starts again from the whole track.
    wheel(view, 1.0f);
    view.setEntry(tracks.addTrack("ten.wav", 10.0));
    EXPECT_FLOAT_EQ(view.getZoom(), 0.0f);
    EXPECT_NEAR(view.getVisibleRange().getLength(), 10.0, 1.0e-4);
}

TEST_F(WaveformViewTest, TimerKeepsThePositionCentredWhileTheScrollBarStaysInsideTheTrack)
{
    auto* entry = tracks.addTrack("sixty.wav", 60.0);
    WaveformView view(processor, formats);
    view.setSize(600, 160);
    view.setEntry(entry);
    view.setZoomFactor(0.65); // 21 s

    view.timerCallback();
    EXPECT_NEAR(view.getVisibleRange().getStart(), -10.5, 1.0e-4);
    EXPECT_NEAR(scrollBarOf(view).getCurrentRange().getStart(), 0.0, 1.0e-9);
    EXPECT_NEAR(scrollBarOf(view).getCurrentRange().getLength(), 21.0, 1.0e-4);

    processor.setEntryPosition(entry, 30.0f);
    view.timerCallback();
    EXPECT_NEAR(view.getVisibleRange().getStart(), 19.5, 1.0e-4);
    EXPECT_NEAR(view.getVisibleRange().getEnd(), 40.5, 1.0e-4);
    EXPECT_NEAR(scrollBarOf(view).getCurrentRange().getStart(), 19.5, 1.0e-4);
    // The position line sits in the middle of the view.
    EXPECT_NEAR(boundsOf(marker(view, 0)).getCentreX(), 300.0f, 0.01f);

    processor.setEntryPosition(entry, 59.0f);
    view.timerCallback();
    EXPECT_NEAR(scrollBarOf(view).getCurrentRange().getEnd(), 60.0, 1.0e-4);
}

// Dragging moves the waveform with the pointer, like tape under a finger, at the current zoom: the
// 600-pixel view shows the whole 10 s track, so 60 pixels are one second. A press that moves less
// than the dead zone seeks nothing.
TEST_F(WaveformViewTest, DragMovesTheTrackWithThePointerPastADeadZone)
{
    struct Case
    {
        float start;
        std::vector<float> moves; // pointer offsets from the press, one drag event each
        float expected;
    };
    const Case cases[] = {
        {5.0f, {3.0f, -3.0f, 2.5f}, 5.0f},          // jitter within the dead zone
        {5.0f, {6.0f}, 4.9f},                       // pulling right goes back, 6 px = 0.1 s
        {5.0f, {30.0f, 60.0f}, 4.0f},               // the pointer's distance, not the number of events
        {5.0f, {-120.0f}, 7.0f},                    // pulling left goes forward
        {5.0f, {10.0f, 2.0f}, 5.0f - 2.0f / 60.0f}, // once dragging, even small offsets count
        {0.4f, {300.0f}, 0.0f},                     // never before the start
        {9.6f, {-300.0f}, 10.0f},                   // never past the end
    };
    auto* entry = tracks.addTrack("ten.wav", 10.0);
    WaveformView view(processor, formats);
    view.setSize(600, 160);
    view.setEntry(entry);

    for (const auto& c : cases)
    {
        processor.setEntryPosition(entry, c.start);
        const juce::Point<float> press{300.0f, 50.0f};
        view.mouseDown(mouseEvent(view, press, press));
        for (const auto dx : c.moves)
            view.mouseDrag(mouseEvent(view, press + juce::Point<float>(dx, 0.0f), press));
        view.mouseUp(mouseEvent(view, press, press));
        EXPECT_NEAR(entry->getPosition(), c.expected, 1.0e-4) << c.start << " dragged " << c.moves.back();
    }

    // At a closer zoom the same pointer distance is a shorter time.
    view.setZoomFactor(0.9); // 1 s in 600 px
    processor.setEntryPosition(entry, 5.0f);
    view.timerCallback();
    const juce::Point<float> press{300.0f, 50.0f};
    view.mouseDown(mouseEvent(view, press, press));
    view.mouseDrag(mouseEvent(view, press + juce::Point<float>(60.0f, 0.0f), press));
    EXPECT_NEAR(entry->getPosition(), 4.9f, 1.0e-4);
}

TEST_F(WaveformViewTest, DraggingTheScrollBarsThumbMovesThePosition)
{
    auto* entry = tracks.addTrack("ten.wav", 10.0);
    WaveformView view(processor, formats);
    view.setSize(600, 160);
    view.setEntry(entry);
    view.setZoomFactor(0.8); // 2 s shown
    processor.setEntryPosition(entry, 5.0f);
    view.timerCallback();

    auto& bar = scrollBarOf(view);
    ASSERT_NEAR(bar.getCurrentRangeStart(), 4.0, 1.0e-4);
    // What a drag of the thumb does (the bar notifies its listeners asynchronously then).
    bar.setCurrentRangeStart(6.5, juce::sendNotificationSync);
    EXPECT_NEAR(entry->getPosition(), 7.5f, 1.0e-4);
    view.timerCallback();
    EXPECT_NEAR(view.getVisibleRange().getStart(), 6.5, 1.0e-4);
}

TEST_F(WaveformViewTest, MenuChoicesSetCueAndLoopPointsWithBAlwaysAfterA)
{
    struct Case
    {
        int item;
        float time;
        float cue, loopStart, loopEnd;
    };
    // Each starts from cue 1, A 10, B 20.
    const Case cases[] = {
        {WaveformPointMenu::cueItem, 3.5f, 3.5f, 10.0f, 20.0f},
        {WaveformPointMenu::loopStartItem, 12.0f, 1.0f, 12.0f, 20.0f},
        {WaveformPointMenu::loopEndItem, 15.0f, 1.0f, 10.0f, 15.0f},
        {WaveformPointMenu::loopEndItem, 4.0f, 1.0f, 10.0f, 11.0f},  // before A: one second after A
        {WaveformPointMenu::loopEndItem, 10.0f, 1.0f, 10.0f, 11.0f}, // at A: the same
        {WaveformPointMenu::cueItem, -2.0f, -2.0f, 10.0f, 20.0f},    // times are not limited to the track
        {0, 7.0f, 1.0f, 10.0f, 20.0f},                               // dismissed
    };
    auto* entry = tracks.addTrack("thirty.wav", 30.0);
    for (const auto& c : cases)
    {
        entry->setCue(1.0f);
        entry->setLoopStart(10.0f);
        entry->setLoopEnd(20.0f);
        WaveformPointMenu::applyChoice(*entry, c.item, c.time);
        EXPECT_EQ(entry->getCue(), c.cue) << c.item << " at " << c.time;
        EXPECT_EQ(entry->getLoopStart(), c.loopStart) << c.item << " at " << c.time;
        EXPECT_EQ(entry->getLoopEnd(), c.loopEnd) << c.item << " at " << c.time;
    }
}

TEST_F(WaveformViewTest, MenuClosingAfterItsEntryOrViewWasDeletedChangesNothing)
{
    auto* first = tracks.addTrack("a.wav", 5.0);
    auto* second = tracks.addTrack("b.wav", 5.0);
    auto view = std::make_unique<WaveformView>(processor, formats);
    view->setSize(600, 160);

    // Open on a live entry, close after a choice: the point is set.
    view->setEntry(second);
    view->createMenuCallback(2.0f)->modalStateFinished(WaveformPointMenu::cueItem);
    EXPECT_EQ(second->getCue(), 2.0f);

    // Entry deleted while the menu was open.
    view->setEntry(first);
    auto pending = view->createMenuCallback(3.0f);
    processor.removeEntry(0);
    pending->modalStateFinished(WaveformPointMenu::loopStartItem);
    EXPECT_EQ(second->getLoopStart(), 0.0f);

    // View deleted while the menu was open (the editor closed).
    view->setEntry(second);
    pending = view->createMenuCallback(4.0f);
    view.reset();
    pending->modalStateFinished(WaveformPointMenu::cueItem);
    EXPECT_EQ(second->getCue(), 2.0f);
}

TEST_F(WaveformViewTest, RightClickWithoutATrackOpensNoMenu)
{
    WaveformView view(processor, formats);
    view.setSize(600, 160);
    view.mouseDown(
        mouseEvent(view, {100.0f, 50.0f}, {100.0f, 50.0f}, juce::ModifierKeys::rightButtonModifier));
    EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus());
}

TEST_F(WaveformViewTest, EntryDeletedByThePlaylistEmptiesTheViewAndStopsDrags)
{
    auto* entry = tracks.addTrack("a.wav", 5.0);
    tracks.addTrack("b.wav", 5.0);
    WaveformView view(processor, formats);
    view.setSize(600, 160);
    view.setEntry(entry);
    ASSERT_TRUE(view.isTimerRunning());

    processor.removeEntry(0);
    const auto survivorPosition = processor.getEntry(0)->getPosition();
    drag(view, -5.0f);
    wheel(view, 1.0f);
    view.timerCallback();

    EXPECT_EQ(view.getEntry(), nullptr);
    EXPECT_FALSE(view.isTimerRunning());
    EXPECT_FALSE(marker(view, 0).isVisible());
    EXPECT_EQ(view.getThumbnail().getTotalLength(), 0.0);
    EXPECT_EQ(processor.getEntry(0)->getPosition(), survivorPosition);
}

TEST_F(WaveformViewTest, MarkersAreDrawnAtTheirTimesOverTheWaveform)
{
    auto* entry = tracks.addTrack("forty.wav", 40.0);
    entry->setCue(5.0f);
    entry->setLoopStart(10.0f);
    entry->setLoopEnd(30.0f);
    processor.setEntryPosition(entry, 20.075f);

    WaveformView view(processor, formats);
    view.setSize(400, 160);
    view.setEntry(entry);
    view.setRange({0.0, 40.0});

    // Markers are as high as the view less the 10-pixel scroll bar; the position line is centred
    // on its time, the cue line starts at its time.
    EXPECT_NEAR(boundsOf(marker(view, 0)).getX(), 200.0f, 0.01f);
    EXPECT_NEAR(boundsOf(marker(view, 0)).getWidth(), 1.5f, 1.0e-4f);
    EXPECT_EQ(boundsOf(marker(view, 1)), juce::Rectangle<float>(50.0f, 0.0f, 1.5f, 150.0f));
    EXPECT_EQ(boundsOf(marker(view, 2)), juce::Rectangle<float>(100.0f, 0.0f, 200.0f, 150.0f));

    const auto image = view.createComponentSnapshot(view.getLocalBounds());
    const auto red = blended(darkgrey, juce::Colours::red, 0xD9);
    const auto white = blended(darkgrey, juce::Colours::white, 0xD9);
    const auto blue = blended(darkgrey, juce::Colours::blue, 0x3F);
    const int y = 20; // clear of the (silent) waveform's centre line

    EXPECT_TRUE(closeTo(image.getPixelAt(50, y), white)) << image.getPixelAt(50, y).toString();
    EXPECT_TRUE(closeTo(image.getPixelAt(150, y), blue)) << image.getPixelAt(150, y).toString();
    EXPECT_TRUE(closeTo(image.getPixelAt(100, y), blue));
    EXPECT_TRUE(closeTo(image.getPixelAt(299, y), blue));
    // The loop region is drawn over the position line.
    EXPECT_TRUE(closeTo(image.getPixelAt(200, y), blended(red, juce::Colours::blue, 0x3F)))
        << image.getPixelAt(200, y).toString();
    for (const int x : {20, 49, 52, 99, 300, 390})
        EXPECT_TRUE(closeTo(image.getPixelAt(x, y), darkgrey))
            << x << ": " << image.getPixelAt(x, y).toString();
    // Markers end 10 pixels (the scroll bar's height) above the bottom.
    EXPECT_FALSE(closeTo(image.getPixelAt(50, 149), darkgrey));
    EXPECT_TRUE(closeTo(image.getPixelAt(150, 159), darkgrey));
}

TEST_F(WaveformViewTest, LoopRegionIsOnePixelWideWhenAComesAfterB)
{
    auto* entry = tracks.addTrack("forty.wav", 40.0);
    entry->setLoopStart(30.0f);
    entry->setLoopEnd(10.0f);

    WaveformView view(processor, formats);
    view.setSize(400, 160);
    view.setEntry(entry);
    view.setRange({0.0, 40.0});
    EXPECT_EQ(boundsOf(marker(view, 2)), juce::Rectangle<float>(300.0f, 0.0f, 1.0f, 150.0f));

    entry->setLoopStart(10.0f);
    entry->setLoopEnd(10.0f);
    view.timerCallback();
    EXPECT_EQ(boundsOf(marker(view, 2)).getWidth(), 0.0f);
}

TEST_F(WaveformViewTest, WithoutATrackShowsTheEmptyTextInLightBlueOnDarkGrey)
{
    WaveformView view(processor, formats);
    view.setSize(400, 160);
    const auto image = view.createComponentSnapshot(view.getLocalBounds());

    EXPECT_EQ(image.getPixelAt(5, 5), darkgrey);
    EXPECT_GT(countPixels(image, {100, 60, 200, 40},
                          [](juce::Colour c) { return closeTo(c, juce::Colours::lightblue, 24); }),
              20);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(marker(view, i).isVisible());
}

// A file that cannot be shown says why, in the empty view's light blue; the wheel does nothing.
TEST_F(WaveformViewTest, UnreadableOrMissingFileSaysWhyAndIgnoresTheWheel)
{
    const auto broken = tracks.folder.file("broken.wav");
    broken.replaceWithText("not a wave file");
    processor.addFile(broken);
    const auto missing = tracks.folder.file("gone/missing.wav");
    processor.addFile(missing);
    ASSERT_EQ(processor.getNumEntries(), 2);

    WaveformView empty(processor, formats);
    empty.setSize(400, 160);
    const auto emptyImage = empty.createComponentSnapshot(empty.getLocalBounds());

    const std::pair<int, juce::String> cases[] = {{0, "Cannot read this file"},
                                                  {1, "File not found: " + missing.getFullPathName()}};
    for (const auto& [index, text] : cases)
    {
        SCOPED_TRACE(text);
        WaveformView view(processor, formats);
        view.setSize(400, 160);
        view.setEntry(processor.getEntry(index));
        wheel(view, 1.0f);
        view.timerCallback();

        EXPECT_EQ(view.getMessageText(), text);
        EXPECT_EQ(view.getZoom(), 0.0f);
        EXPECT_EQ(view.getVisibleRange(), juce::Range<double>());
        for (int i = 0; i < 3; ++i)
        {
            const auto area = boundsOf(marker(view, i));
            EXPECT_TRUE(std::isfinite(area.getX()) && std::isfinite(area.getWidth())) << i;
        }
        const auto image = view.createComponentSnapshot(view.getLocalBounds());
        EXPECT_GT(countPixels(image, {0, 40, 400, 80},
                              [](juce::Colour c) { return closeTo(c, juce::Colours::lightblue, 24); }),
                  20);
        // Another text than the empty view's "(No audio file selected)".
        int differing = 0;
        for (int y = 40; y < 120; ++y)
            for (int x = 0; x < 400; ++x)
                differing += image.getPixelAt(x, y) != emptyImage.getPixelAt(x, y) ? 1 : 0;
        EXPECT_GT(differing, 100);
    }
}

// JUCE's thumbnail leaves the pixels of times before 0 s as they were; the view hands it only the
// track's stretch, so the rest shows the background even after a paint of other times.
TEST_F(WaveformViewTest, NoWaveformIsDrawnBeforeTheStartOrAfterTheEnd)
{
    auto* entry = tracks.addTrack("loud.wav", 4.0, 8000.0, 1, fixtures::sine(200.0, 8000.0, 0.9f));
    WaveformView view(processor, formats);
    view.setSize(400, 160);
    view.setEntry(entry);
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;
    while (!view.getThumbnail().isFullyLoaded() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep(10);
    ASSERT_TRUE(view.getThumbnail().isFullyLoaded());
    for (int i = 0; i < 3; ++i)
        marker(view, i).setVisible(false);

    auto lightBlueIn = [](const juce::Image& image, int x)
    {
        return countPixels(image, {x, 4, 1, 130},
                           [](juce::Colour c) { return closeTo(c, juce::Colours::lightblue, 24); });
    };

    // A first paint of the whole track fills the thumbnail's cache.
    view.setRange({0.0, 4.0});
    const auto whole = view.createComponentSnapshot(view.getLocalBounds());
    for (const int x : {10, 200, 390})
        ASSERT_GT(lightBlueIn(whole, x), 60) << x;

    struct Case
    {
        juce::Range<double> range;
        int firstEmptyX, lastEmptyX; // columns that must show no waveform
        int firstFullX, lastFullX;   // columns that must show it
    };
    const Case cases[] = {
        {{-2.0, 2.0}, 0, 195, 205, 395}, // before the start (near 0 s, after F10 to a cue at 0)
        {{2.0, 6.0}, 205, 399, 4, 195},  // after the end
        {{-6.0, -2.0}, 0, 399, -1, -1},  // wholly before the start
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.range.getStart()) + " .. " + juce::String(c.range.getEnd()));
        view.setRange(c.range);
        const auto image = view.createComponentSnapshot(view.getLocalBounds());
        int ghostColumns = 0;
        for (int x = c.firstEmptyX; x <= c.lastEmptyX; ++x)
            ghostColumns += lightBlueIn(image, x) > 0 ? 1 : 0;
        EXPECT_EQ(ghostColumns, 0);
        for (int x = c.firstFullX; c.firstFullX >= 0 && x <= c.lastFullX; x += 10)
            EXPECT_GT(lightBlueIn(image, x), 60) << x;
        EXPECT_TRUE(closeTo(image.getPixelAt(c.firstEmptyX + 2, 70), darkgrey));
    }
}

TEST_F(WaveformViewTest, DroppedFilesAreRememberedAndAnnounced)
{
    struct Listener : juce::ChangeListener
    {
        void changeListenerCallback(juce::ChangeBroadcaster*) override { ++calls; }
        int calls = 0;
    } listener;

    WaveformView view(processor, formats);
    view.addChangeListener(&listener);
    const auto first = tracks.folder.file("one.wav");

    EXPECT_TRUE(view.isInterestedInFileDrag({"/anything.txt"}));
    view.filesDropped({first.getFullPathName(), tracks.folder.file("two.wav").getFullPathName()}, 5, 5);
    view.dispatchPendingMessages();
    EXPECT_EQ(view.getLastFileDropped(), first);
    EXPECT_EQ(listener.calls, 1);

    view.filesDropped({}, 5, 5);
    view.dispatchPendingMessages();
    EXPECT_EQ(view.getLastFileDropped(), juce::File());
    EXPECT_EQ(listener.calls, 2);
    view.removeChangeListener(&listener);
}

TEST_F(WaveformViewTest, FadeMenuChoicesMeasureFromTheCueAndToTheEnd)
{
    struct Case
    {
        int item;
        float time;
        float fadeIn, fadeOut;
    };
    // Each starts from cue 4 and no fades, on a 30-second track.
    const Case cases[] = {
        {WaveformPointMenu::fadeInItem, 6.5f, 2.5f, 0.0f},
        {WaveformPointMenu::fadeInItem, 3.0f, 0.0f, 0.0f}, // before the cue: no fade-in
        {WaveformPointMenu::fadeOutItem, 25.0f, 0.0f, 5.0f},
        {WaveformPointMenu::fadeOutItem, 31.0f, 0.0f, 0.0f}, // after the end: no fade-out
    };
    auto* entry = tracks.addTrack("thirty.wav", 30.0);
    for (const auto& c : cases)
    {
        entry->setCue(4.0f);
        entry->setFadeIn(0.0f);
        entry->setFadeOut(0.0f);
        WaveformPointMenu::applyChoice(*entry, c.item, c.time);
        EXPECT_EQ(entry->getFadeIn(), c.fadeIn) << c.item << " at " << c.time;
        EXPECT_EQ(entry->getFadeOut(), c.fadeOut) << c.item << " at " << c.time;
        EXPECT_EQ(entry->getCue(), 4.0f);
    }
}

TEST_F(WaveformViewTest, FadesAreShadedAboveTheirCurves)
{
    auto* entry = tracks.addTrack("forty.wav", 40.0);
    entry->setCue(5.0f);
    entry->setFadeIn(10.0f);
    entry->setFadeOut(10.0f);

    WaveformView view(processor, formats);
    view.setSize(400, 160);
    view.setEntry(entry);
    view.setRange({0.0, 40.0});
    const auto image = view.createComponentSnapshot(view.getLocalBounds());
    const auto shaded = blended(darkgrey, juce::Colours::black, 0x7F);

    // 10 pixels a second over 150 pixels of height: the fade-in runs from x 50 to 150, the fade-out
    // from 300 to 400. Above each curve shaded, below it not (clear of the silent waveform's centre
    // line and of the curves themselves).
    struct Probe
    {
        int x, y;
        bool isShaded;
    };
    const Probe probes[] = {
        {60, 20, true},    // 1 s into the fade-in: gain 0.16, curve at y 126
        {60, 140, false},  // under it
        {140, 20, false},  // 9 s in: gain 0.99, curve at y 2
        {40, 20, false},   // before the cue
        {200, 20, false},  // between the fades
        {310, 20, false},  // 1 s into the fade-out
        {390, 20, true},   // 1 s before the end: gain 0.16
        {390, 140, false}, // under it
    };
    for (const auto& probe : probes)
    {
        const auto pixel = image.getPixelAt(probe.x, probe.y);
        EXPECT_TRUE(closeTo(pixel, probe.isShaded ? shaded : darkgrey))
            << probe.x << "," << probe.y << ": " << pixel.toString();
    }
    // The curves themselves are drawn in yellow.
    EXPECT_GT(countPixels(image, {50, 0, 100, 150},
                          [](juce::Colour c)
                          { return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() < 80; }),
              50);
}

//==================================================================================================
// The stop mark on the waveform: a bar at the track's end with a square at its top, in the mark's
// own colour, over the waveform and nowhere else.
TEST_F(WaveformViewTest, AStopMarkIsABarAtTheTracksEnd)
{
    auto* entry = tracks.addTrack("forty.wav", 40.0);
    WaveformView view(processor, formats);
    view.setSize(400, 160);
    view.setEntry(entry);
    // 50 s across 400 pixels: the end at x = 320; the waveform area is 150 pixels high.
    view.setRange({0.0, 50.0});
    const auto isStopRed = [](juce::Colour c)
    { return closeTo(c, juce::Colour(StopMarkSymbol::colourArgb)); };
    const juce::Rectangle<int> wholeView(0, 0, 400, 160);

    EXPECT_EQ(countPixels(view.createComponentSnapshot(view.getLocalBounds()), wholeView, isStopRed), 0);

    entry->setStopMark(true);
    const auto image = view.createComponentSnapshot(view.getLocalBounds());
    // The bar down to the scroll bar, which is drawn over its last rows.
    const juce::Rectangle<int> bar(317, 0, 3, 146);
    const juce::Rectangle<int> square(311, 0, 9, 9);
    EXPECT_EQ(countPixels(image, bar, isStopRed), 3 * 146);
    EXPECT_EQ(countPixels(image, square, isStopRed), 9 * 9);
    // Nothing else: left of the square, right of the end, under the square beside the bar.
    for (const auto& area : {juce::Rectangle<int>(0, 0, 311, 160), juce::Rectangle<int>(320, 0, 80, 160),
                             juce::Rectangle<int>(311, 9, 6, 151)})
        EXPECT_EQ(countPixels(image, area, isStopRed), 0) << area.toString();
    for (const auto& [x, y] : {std::pair{310, 4}, std::pair{316, 20}, std::pair{321, 20}})
        EXPECT_TRUE(closeTo(image.getPixelAt(x, y), darkgrey)) << x << "," << y;
    EXPECT_FALSE(isStopRed(image.getPixelAt(318, 155))) << "the scroll bar stays clear";
}

// A mark toggled elsewhere (MIDI, the table) shows at the view's next look, though nothing else
// moved. The view is buffered to an image here, so a snapshot shows what was last painted until the
// view asks to be repainted.
TEST_F(WaveformViewTest, AStopMarkToggledElsewhereIsRepaintedAtTheNextLook)
{
    auto* entry = tracks.addTrack("ten.wav", 10.0);
    juce::Component editor;
    editor.setSize(400, 160);
    WaveformView view(processor, formats);
    editor.addAndMakeVisible(view);
    view.setBounds(editor.getLocalBounds());
    view.setBufferedToImage(true);
    // Near the end, so that the end is in the view (it shows the track's length around the position).
    processor.setEntryPosition(entry, 8.0f);
    view.setEntry(entry);
    view.timerCallback();
    const auto stopRedPixels = [&editor]
    {
        return countPixels(editor.createComponentSnapshot(editor.getLocalBounds()), {0, 0, 400, 160},
                           [](juce::Colour c)
                           { return closeTo(c, juce::Colour(StopMarkSymbol::colourArgb)); });
    };

    ASSERT_EQ(stopRedPixels(), 0);
    entry->setStopMark(true);
    ASSERT_EQ(stopRedPixels(), 0) << "the buffered picture is kept until a repaint";
    view.timerCallback();
    EXPECT_GT(stopRedPixels(), 100);

    entry->setStopMark(false);
    view.timerCallback();
    EXPECT_EQ(stopRedPixels(), 0);
}

TEST_F(WaveformViewTest, TheMenuOffersTheStopMarkTickedAsItIsAndTogglesIt)
{
    for (const bool marked : {false, true})
    {
        bool found = false;
        const auto menu = WaveformPointMenu::createMenu(marked);
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            if (it.getItem().itemID == WaveformPointMenu::stopMarkItem)
            {
                found = true;
                EXPECT_EQ(it.getItem().text, "Stop after this track");
                EXPECT_EQ(it.getItem().isTicked, marked);
            }
        EXPECT_TRUE(found);
    }

    auto* entry = tracks.addTrack("five.wav", 5.0);
    entry->setCue(1.0f);
    WaveformView view(processor, formats);
    view.setSize(400, 160);
    view.setEntry(entry);
    view.createMenuCallback(3.0f)->modalStateFinished(WaveformPointMenu::stopMarkItem);
    EXPECT_TRUE(entry->hasStopMark());
    EXPECT_EQ(entry->getCue(), 1.0f) << "no point moves";
    view.createMenuCallback(3.0f)->modalStateFinished(WaveformPointMenu::stopMarkItem);
    EXPECT_FALSE(entry->hasStopMark());
}

// The user's road of cueing up: a track that has not started yet is dragged in the waveform while
// paused, and PLAY plays it from there (it used to start from its cue).
TEST(CueUpByDrag, PlayStartsWhereTheWaveformWasDraggedToBeforeTheTrackStarted)
{
    ProcessorRig rig(512);
    rig.useHardCuts();
    auto& entry = rig.addTrack(0, 10 * 44100);
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    WaveformView view(rig.processor, formats);
    view.setSize(600, 160);
    view.setEntry(&entry);

    // 120 px to the left at the default zoom (60 px a second): two seconds on.
    const juce::Point<float> press{300.0f, 50.0f};
    view.mouseDown(editortest::mouseEvent(view, press, press));
    view.mouseDrag(editortest::mouseEvent(view, press + juce::Point<float>(-120.0f, 0.0f), press));
    view.mouseUp(editortest::mouseEvent(view, press, press));
    ASSERT_NEAR(entry.getPosition(), 2.0f, 1.0e-4f);

    rig.processor.getEngine().togglePlay();
    EXPECT_TRUE(isRun(rig.renderHeard(), 0, 512, 0, 2 * 44100));
}
