#include "editor/WaveformView.h"

#include "editor/FileMarkerLayer.h"
#include "editor/PlaylistTable.h"
#include "editor/PreviewPosition.h"
#include "editor/StopMarkSymbol.h"
#include "editor/WaveformCueMarks.h"
#include "editor/WaveformFades.h"
#include "editor/WaveformPointMenu.h"
#include "media/CheckedAudioFileSource.h"
#include "plugin/ReelboxProcessor.h"

namespace
{
constexpr int scrollbarHeight = 14;
// While the track plays the view follows it smoothly; while paused only a jump (CUE, F10, a drag,
// the loader's position) can move it, and the editor's slower timer looks (lookWhilePaused).
constexpr int playingIntervalMs = 25;
constexpr double minimumSpanSeconds = 1.0;
constexpr float maximumZoom = 0.99f;
constexpr float wheelZoomStep = 0.1f;

// A stored point may hold any float (1e30, NaN, a negative time); its marker is drawn where playing
// from it starts, within the track, and never hands JUCE's drawing a coordinate it cannot convert.
double shownTime(float seconds, float length)
{
    if (!(seconds > 0.0f))
        return 0.0;
    return juce::jmin((double)seconds, (double)juce::jmax(0.0f, length));
}
} // namespace

//==================================================================================================
WaveformView::WaveformView(ReelboxProcessor& owner, juce::AudioFormatManager& formatManager)
    : processor(owner)
    , entry(owner)
    , thumbnail(512, formatManager, thumbnailCache)
{
    scrollbar.setAutoHide(false);
    scrollbar.setRangeLimits(visibleRange, juce::dontSendNotification);
    scrollbar.setCurrentRange(visibleRange, juce::dontSendNotification);
    scrollbar.addListener(this);
    addAndMakeVisible(scrollbar);

    thumbnail.addChangeListener(this);

    // The bytes are stated: JUCE rounds float alphas (0.25 would give 64), the look was set with 63.
    positionMarker.setFill(juce::Colours::red.withAlpha((juce::uint8)0xD9));
    cueMarker.setFill(juce::Colours::white.withAlpha((juce::uint8)0xD9));
    loopRegion.setFill(juce::Colours::blue.withAlpha((juce::uint8)0x3F));
    addChildComponent(positionMarker);
    addChildComponent(cueMarker);
    addChildComponent(loopRegion);
    addChildComponent(timelinePlace);
}

WaveformView::~WaveformView()
{
    stopTimer();
    thumbnail.removeChangeListener(this);
    scrollbar.removeListener(this);
}

//==================================================================================================
void WaveformView::setEntry(PlaylistEntry* newEntry)
{
    entry.reset(newEntry);

    if (newEntry == nullptr)
    {
        showNothing();
        return;
    }

    const juce::File file(newEntry->getPath());
    // A restored row not checked yet: the restore is reading its file, and opening it here would
    // count a compressed file's frames on the message thread. The checked entry that takes its
    // place is shown in its turn.
    const auto checked = newEntry->isChecked();
    if (checked)
        thumbnail.setSource(new CheckedAudioFileSource(file));
    else
        thumbnail.clear();
    const auto length = checked ? juce::jmax(0.0, thumbnail.getTotalLength()) : 0.0;
    problemText = !checked              ? juce::String("Checking this file")
                  : length > 0.0        ? juce::String()
                  : file.existsAsFile() ? juce::String("Cannot read this file")
                                        : "File not found: " + file.getFullPathName();
    scrollbar.setRangeLimits(0.0, length, juce::dontSendNotification);
    startTimer(playingIntervalMs);
    // Without a waveform the view shows why instead, and no line crosses that text.
    positionMarker.setVisible(length > 0.0);
    cueMarker.setVisible(length > 0.0);
    loopRegion.setVisible(length > 0.0);
    zoom = 0.0f;
    setZoomFactor(0.0);
    repaint();
}

void WaveformView::showNothing()
{
    entry.reset();
    problemText.clear();
    dragging = false;
    positionMarker.setVisible(false);
    cueMarker.setVisible(false);
    loopRegion.setVisible(false);
    stopTimer();
    thumbnail.setSource(nullptr);
    repaint();
}

void WaveformView::setZoomFactor(double amount)
{
    const auto length = thumbnail.getTotalLength();
    if (length <= 0.0)
        return;

    amount = juce::jlimit(0.0, (double)maximumZoom, amount);
    const auto span = juce::jmax(minimumSpanSeconds, length * (1.0 - amount));
    // The middle of the current range, taken from the range itself so that a view that has not
    // been laid out yet (width 0) does not divide by zero.
    const auto centre = visibleRange.getStart() + visibleRange.getLength() * 0.5;
    setRange({centre - span / 2.0, centre + span / 2.0});
}

void WaveformView::setRange(juce::Range<double> newRange)
{
    // A paused track keeps its range: nothing is repainted then (the timer calls this 40 times a
    // second).
    const auto moved = newRange != visibleRange;
    visibleRange = newRange;
    // The bar shows the range moved into the track; it never moves the view itself.
    scrollbar.setCurrentRange(newRange, juce::dontSendNotification);
    thumbStart = scrollbar.getCurrentRangeStart();
    updateMarkers();
    if (moved)
        repaint();
}

float WaveformView::timeToX(double time) const
{
    const auto span = visibleRange.getLength();
    if (span <= 0.0)
        return 0.0f;
    return (float)((time - visibleRange.getStart()) / span) * (float)getWidth();
}

double WaveformView::xToTime(float x) const
{
    const auto width = (float)getWidth();
    if (width <= 0.0f)
        return visibleRange.getStart();
    return (double)(x / width) * visibleRange.getLength() + visibleRange.getStart();
}

void WaveformView::updateMarkers()
{
    auto* shown = entry.get();
    if (shown == nullptr)
        return;

    const auto height = (float)(getHeight() - scrollbar.getHeight());

    const auto length = shown->getLength();
    moveMarker(positionMarker, {timeToX(shownTime(PreviewPosition::of(processor, *shown), length)) - 0.75f,
                                0.0f, 1.5f, height});
    moveMarker(cueMarker, {timeToX(shownTime(shown->getCue(), length)), 0.0f, 1.5f, height});

    const auto loopStart = shownTime(shown->getLoopStart(), length);
    const auto loopEnd = shownTime(shown->getLoopEnd(), length);
    const auto xA = timeToX(loopStart);
    const auto xB = loopStart > loopEnd ? xA + 1.0f : timeToX(loopEnd);
    moveMarker(loopRegion, {xA, 0.0f, xB - xA, height});

    // Noted when the repaint is asked for, so that a change asks once whether or not the paint
    // runs before the next look.
    const auto marks = WaveformCueMarks::fingerprint(*shown);
    const auto fades = WaveformFades::fingerprint(*shown);
    if (shown->hasStopMark() != stopMarkPainted || marks != cueMarksPainted || fades != fadesPainted)
    {
        stopMarkPainted = shown->hasStopMark();
        cueMarksPainted = marks;
        fadesPainted = fades;
        repaint();
    }
}

void WaveformView::moveMarker(juce::DrawableRectangle& marker, juce::Rectangle<float> area)
{
    const juce::Parallelogram<float> shape(area);
    if (marker.getRectangle() != shape)
        marker.setRectangle(shape);
}

//==================================================================================================
void WaveformView::timerCallback()
{
    auto* shown = entry.get();
    if (shown == nullptr)
    {
        showNothing();
        return;
    }

    updateMarkers();
    const auto position = (double)PreviewPosition::of(processor, *shown);
    const auto span = visibleRange.getLength();
    setRange({position - span / 2.0, position + span / 2.0});

    // A preview moves the view while the main output is paused too.
    if (processor.stopped.load() && !PreviewPosition::isPreviewed(processor, *shown))
        stopTimer();
    else if (getTimerInterval() != playingIntervalMs)
        startTimer(playingIntervalMs);
}

void WaveformView::lookWhilePaused()
{
    if (entry.get() != nullptr && !isTimerRunning())
        timerCallback();
}

juce::String WaveformView::getMessageText() const
{
    if (thumbnail.getTotalLength() > 0.0)
        return {};
    return problemText.isNotEmpty() ? problemText : juce::String("(No audio file selected)");
}

void WaveformView::paint(juce::Graphics& g)
{
    // Noted even when no waveform (and so no mark) can be drawn, so that updateMarkers does not ask
    // again and again.
    const auto* shown = entry.get();
    stopMarkPainted = shown != nullptr && shown->hasStopMark();
    cueMarksPainted = shown != nullptr ? WaveformCueMarks::fingerprint(*shown) : 0;
    fadesPainted = shown != nullptr ? WaveformFades::fingerprint(*shown) : 0;
    g.fillAll(juce::Colours::darkgrey);
    g.setColour(juce::Colours::lightblue);

    const auto length = thumbnail.getTotalLength();
    if (length > 0.0)
    {
        auto area = getLocalBounds();
        area.removeFromBottom(scrollbar.getHeight() + 4);
        area = area.reduced(2);
        // The thumbnail leaves the pixels of times before 0 s untouched (they would show what it drew
        // there before), so only the track's own stretch of the view is handed to it.
        const auto span = visibleRange.getLength();
        const auto width = (double)area.getWidth();
        auto xOf = [&](double time)
        { return area.getX() + juce::roundToInt((time - visibleRange.getStart()) / span * width); };
        const auto left = juce::jmax(area.getX(), xOf(0.0));
        const auto right = juce::jmin(area.getRight(), xOf(length));
        if (span > 0.0 && right > left)
        {
            auto timeOf = [&](int x) { return visibleRange.getStart() + (x - area.getX()) / width * span; };
            thumbnail.drawChannels(g, area.withX(left).withRight(right), juce::jmax(0.0, timeOf(left)),
                                   juce::jmin(length, timeOf(right)), 1.0f);
        }
        const auto markArea = getLocalBounds().withTrimmedBottom(scrollbar.getHeight()).toFloat();
        if (shown != nullptr)
        {
            const auto xOf = [this](double time) { return timeToX(time); };
            WaveformFades::paint(g, *shown, markArea, xOf);
            FileMarkerLayer::paint(g, shown->getFileMarkers(), shown->getSampleRate(), markArea, xOf);
            WaveformCueMarks::paint(g, *shown, markArea, xOf);
        }
        paintStopMark(g, markArea);
        return;
    }

    g.setFont(14.0f);
    g.drawFittedText(getMessageText(), getLocalBounds().reduced(6, 0), juce::Justification::centred, 3, 0.7f);
}

void WaveformView::paintStopMark(juce::Graphics& g, juce::Rectangle<float> area)
{
    auto* shown = entry.get();
    if (shown != nullptr && shown->hasStopMark())
        StopMarkSymbol::paintAtTrackEnd(g, timeToX(juce::jmax(0.0f, shown->getLength())), area);
}

void WaveformView::resized()
{
    scrollbar.setBounds(getLocalBounds().removeFromBottom(scrollbarHeight).reduced(2));
    updateMarkers();
}

void WaveformView::changeListenerCallback(juce::ChangeBroadcaster*)
{
    repaint();
}

//==================================================================================================
void WaveformView::mouseDown(const juce::MouseEvent& e)
{
    dragging = false;
    auto* shown = entry.get();
    // Without an entry there is nothing a choice could be written to.
    if (shown == nullptr)
        return;
    if (!e.mods.isRightButtonDown())
    {
        positionAtMouseDown = PreviewPosition::of(processor, *shown);
        return;
    }

    if (showMenu != nullptr)
        showMenu(WaveformPointMenu::createMenu(shown->hasStopMark(), shown, shown->getFileMarkers(),
                                               shown->getSampleRate()),
                 createMenuCallback((float)xToTime((float)e.x)));
}

std::unique_ptr<juce::ModalComponentManager::Callback> WaveformView::createMenuCallback(float time)
{
    return std::make_unique<WaveformPointMenu>(*this, processor, entry, time);
}

void WaveformView::mouseDrag(const juce::MouseEvent& e)
{
    auto* shown = entry.get();
    if (shown == nullptr || e.mods.isRightButtonDown() || getWidth() <= 0)
        return;

    const auto dx = e.position.x - e.mouseDownPosition.x;
    if (!dragging && std::abs(dx) < dragDeadZone)
        return;
    dragging = true;

    // Like tape under the finger: the waveform follows the pointer, so pulling it right goes back.
    const auto secondsPerPixel = visibleRange.getLength() / (double)getWidth();
    const auto position = (double)positionAtMouseDown - (double)dx * secondsPerPixel;
    PreviewPosition::moveTo(processor, *shown,
                            (float)juce::jlimit(0.0, (double)shown->getLength(), position));
    // The view follows at once, also while paused, when the editor looks only every 200 ms.
    timerCallback();
}

void WaveformView::mouseUp(const juce::MouseEvent& e)
{
    // While the entry shown plays on the preview output, a click puts the preview where it points:
    // the operator looks for a place by ear. A click never moves what the audience hears.
    auto* shown = entry.get();
    if (shown != nullptr && !dragging && !e.mods.isPopupMenu() &&
        PreviewPosition::isPreviewed(processor, *shown))
    {
        PreviewPosition::moveTo(processor, *shown,
                                (float)juce::jlimit(0.0, (double)shown->getLength(), xToTime(e.position.x)));
        timerCallback();
    }
    dragging = false;
}

void WaveformView::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (thumbnail.getTotalLength() <= 0.0)
        return;

    if (wheel.deltaY != 0.0f)
    {
        zoom = juce::jlimit(0.0f, maximumZoom, zoom + (wheel.deltaY > 0.0f ? wheelZoomStep : -wheelZoomStep));
        setZoomFactor(zoom);
    }
    repaint();
}

//==================================================================================================
bool WaveformView::isInterestedInFileDrag(const juce::StringArray& files)
{
    return PlaylistTable::takesAnyOf(files, supportedWildcard);
}

void WaveformView::filesDropped(const juce::StringArray& files, int, int)
{
    lastFileDropped =
        files.isEmpty() || !juce::File::isAbsolutePath(files[0]) ? juce::File() : juce::File(files[0]);
    sendChangeMessage();
    if (onFilesDropped != nullptr)
        onFilesDropped(files);
}

void WaveformView::scrollBarMoved(juce::ScrollBar*, double newRangeStart)
{
    // The view is centred on the position, so the position moves as far as the thumb did.
    auto* shown = entry.get();
    if (shown == nullptr)
        return;
    const auto moved = newRangeStart - thumbStart;
    thumbStart = newRangeStart;
    const auto position = (double)PreviewPosition::of(processor, *shown) + moved;
    PreviewPosition::moveTo(processor, *shown,
                            (float)juce::jlimit(0.0, (double)shown->getLength(), position));
}
