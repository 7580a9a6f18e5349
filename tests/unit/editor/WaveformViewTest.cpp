#include "EditorTestSupport.h"

#include "editor/WaveformView.h"

#include <gtest/gtest.h>

#include <cmath>

using editortest::blended;
using editortest::closeTo;
using editortest::countPixels;

namespace
{
juce::MouseEvent mouseEvent(juce::Component& target, juce::Point<float> position,
                            juce::Point<float> downPosition, juce::ModifierKeys modifiers = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target,
                            now, downPosition, now, 1, position != downPosition);
}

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
    ReplayProcessor& processor = tracks.processor;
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

TEST_F(WaveformViewTest, EachDragEventMovesOneSecondWithinTheTrack)
{
    struct Case
    {
        float start;
        float dx;
        float expected;
    };
    const Case cases[] = {
        {5.0f, 30.0f, 4.0f},  // pulling the waveform right goes back
        {5.0f, 300.0f, 4.0f}, // whatever the distance
        {5.0f, -2.0f, 6.0f},  // pulling left goes forward
        {5.0f, 0.4f, 6.0f},   // straight up or down (rounds to 0) goes forward too
        {0.4f, 10.0f, 0.0f},  // never before the start
        {9.6f, -10.0f, 10.0f} // never past the end
    };
    auto* entry = tracks.addTrack("ten.wav", 10.0);
    WaveformView view(processor, formats);
    view.setSize(600, 160);
    view.setEntry(entry);

    for (const auto& c : cases)
    {
        processor.setEntryPosition(entry, c.start);
        drag(view, c.dx);
        EXPECT_FLOAT_EQ(entry->getPosition(), c.expected) << c.start << " dragged " << c.dx;
    }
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
        {WaveformView::cueItem, 3.5f, 3.5f, 10.0f, 20.0f},
        {WaveformView::loopStartItem, 12.0f, 1.0f, 12.0f, 20.0f},
        {WaveformView::loopEndItem, 15.0f, 1.0f, 10.0f, 15.0f},
        {WaveformView::loopEndItem, 4.0f, 1.0f, 10.0f, 11.0f},  // before A: one second after A
        {WaveformView::loopEndItem, 10.0f, 1.0f, 10.0f, 11.0f}, // at A: the same
        {WaveformView::cueItem, -2.0f, -2.0f, 10.0f, 20.0f},    // times are not limited to the track
        {0, 7.0f, 1.0f, 10.0f, 20.0f},                          // dismissed
    };
    auto* entry = tracks.addTrack("thirty.wav", 30.0);
    for (const auto& c : cases)
    {
        entry->setCue(1.0f);
        entry->setLoopStart(10.0f);
        entry->setLoopEnd(20.0f);
        WaveformView::applyMenuChoice(*entry, c.item, c.time);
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
    view->createMenuCallback(2.0f)->modalStateFinished(WaveformView::cueItem);
    EXPECT_EQ(second->getCue(), 2.0f);

    // Entry deleted while the menu was open.
    view->setEntry(first);
    auto pending = view->createMenuCallback(3.0f);
    processor.removeEntry(0);
    pending->modalStateFinished(WaveformView::loopStartItem);
    EXPECT_EQ(second->getLoopStart(), 0.0f);

    // View deleted while the menu was open (the editor closed).
    view->setEntry(second);
    pending = view->createMenuCallback(4.0f);
    view.reset();
    pending->modalStateFinished(WaveformView::cueItem);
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

TEST_F(WaveformViewTest, UnreadableFileShowsTheEmptyTextAndIgnoresTheWheel)
{
    const auto broken = tracks.folder.file("broken.wav");
    broken.replaceWithText("not a wave file");
    processor.addFile(broken);
    ASSERT_EQ(processor.getNumEntries(), 1);

    WaveformView view(processor, formats);
    view.setSize(400, 160);
    view.setEntry(processor.getEntry(0));
    wheel(view, 1.0f);
    view.timerCallback();

    EXPECT_EQ(view.getZoom(), 0.0f);
    EXPECT_EQ(view.getVisibleRange(), juce::Range<double>());
    for (int i = 0; i < 3; ++i)
    {
        const auto area = boundsOf(marker(view, i));
        EXPECT_TRUE(std::isfinite(area.getX()) && std::isfinite(area.getWidth())) << i;
    }
    const auto image = view.createComponentSnapshot(view.getLocalBounds());
    EXPECT_GT(countPixels(image, {100, 60, 200, 40},
                          [](juce::Colour c) { return closeTo(c, juce::Colours::lightblue, 24); }),
              20);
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
        {WaveformView::fadeInItem, 6.5f, 2.5f, 0.0f},
        {WaveformView::fadeInItem, 3.0f, 0.0f, 0.0f}, // before the cue: no fade-in
        {WaveformView::fadeOutItem, 25.0f, 0.0f, 5.0f},
        {WaveformView::fadeOutItem, 31.0f, 0.0f, 0.0f}, // after the end: no fade-out
    };
    auto* entry = tracks.addTrack("thirty.wav", 30.0);
    for (const auto& c : cases)
    {
        entry->setCue(4.0f);
        entry->setFadeIn(0.0f);
        entry->setFadeOut(0.0f);
        WaveformView::applyMenuChoice(*entry, c.item, c.time);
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
