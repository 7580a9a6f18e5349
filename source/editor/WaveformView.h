#pragma once

#include "editor/CheckedEntryPointer.h"
#include "editor/WaveformAccessibility.h"
#include "editor/WaveformPointMenu.h"
#include "editor/WaveformTimelinePlace.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class PlaylistEntry;
class ReelboxProcessor;

// The waveform of one playlist entry, kept centred on its play position, with the position line,
// the cue line and the A-B loop region drawn over it, and the file's fades shaded above their
// equal-power curves. Only the part of the view between 0 s and the track's end shows waveform. The
// wheel zooms; dragging the waveform moves it with the pointer (past a small dead zone, at the
// current zoom), as does dragging the scroll bar's thumb; while the entry plays on the preview
// output, the view follows the preview instead, and a click moves the preview there; a right-click menu sets
// the cue and loop points and the fades at the clicked time, toggles the stop mark, which shows as a bar at
// the track's end (StopMarkSymbol), and jumps to the markers the file carries, which show as thin lines with
// their names (FileMarkerLayer). A file that cannot be shown says why. Files dropped on it are handed to
// onFilesDropped.
//
// It repaints only when something it shows has changed: the 25 ms timer moves the view only when
// the position has moved.
//
// Threads: message thread only. The thumbnail is built on the thumbnail cache's own thread and
// announces new data with change messages. Positions are moved through the processor, which writes
// them as requests that the audio thread takes up at its next block, inside a position-writer epoch
// that keeps the track loader from deleting the stream meanwhile; the points are atomics of the
// entry.
class WaveformView : public juce::Component,
                     public juce::ChangeListener,
                     public juce::FileDragAndDropTarget,
                     public juce::ChangeBroadcaster,
                     public juce::ScrollBar::Listener,
                     public juce::Timer
{
public:
    // The format manager is the editor's own (for the thumbnail), not the processor's.
    WaveformView(ReelboxProcessor& processor, juce::AudioFormatManager& formatManager);
    ~WaveformView() override;

    // Shows the entry from its whole length (zoom 0), or nothing with null.
    void setEntry(PlaylistEntry* newEntry);
    // The entry shown, or null (also once the playlist has deleted it).
    PlaylistEntry* getEntry() { return entry.get(); }
    // The editor's timer calls this. While the track is paused the view has no timer of its own
    // (one less wake-up of an idle window): this is when it sees play start or a jump (CUE, MIDI,
    // the host) move the position.
    void lookWhilePaused();

    // 0 shows the whole track, larger values show less of it, never less than one second.
    void setZoomFactor(double amount);
    void setRange(juce::Range<double> newRange);
    juce::Range<double> getVisibleRange() const { return visibleRange; }
    float getZoom() const { return zoom; }

    const juce::AudioThumbnail& getThumbnail() const { return thumbnail; }
    juce::File getLastFileDropped() const { return lastFileDropped; }
    // The text drawn instead of a waveform ("File not found: ...", "Cannot read this file", or the
    // empty view's), or empty while a waveform is shown.
    juce::String getMessageText() const;

    // In timeline mode, where the track shown is heard on the host's timeline (nothing hides it).
    void showTimelinePlace(std::optional<TimelineStarts::Span> span) { timelinePlace.show(span); }
    const WaveformTimelinePlace& getTimelinePlace() const { return timelinePlace; }

    // Receives files and folders dropped on the view, in the order of the drop.
    std::function<void(const juce::StringArray& paths)> onFilesDropped;
    // The file name patterns that a drop is taken for (folders always are).
    void setSupportedWildcard(const juce::String& wildcard) { supportedWildcard = wildcard; }

    // Pixels a press must move before it drags the waveform: a click with a little jitter seeks
    // nothing.
    static constexpr float dragDeadZone = 4.0f;

    float timeToX(double time) const;
    double xToTime(float x) const;

    // The callback of a right-click menu (WaveformPointMenu) opened at the given time. It does
    // nothing when the menu closes after this view or the entry shown when it opened has been
    // deleted.
    std::unique_ptr<juce::ModalComponentManager::Callback> createMenuCallback(float time);
    // Shows the right-click menu with its callback; a test puts itself here to see the menu and choose.
    std::function<void(const juce::PopupMenu&, std::unique_ptr<juce::ModalComponentManager::Callback>)>
        showMenu = WaveformPointMenu::open;

    //==============================================================================================
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;
    void scrollBarMoved(juce::ScrollBar* bar, double newRangeStart) override;
    void timerCallback() override;
    // What screen readers find of the view (WaveformAccessibility).
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        return std::make_unique<WaveformAccessibility>(*this, processor);
    }

private:
    // Leaves the view empty: markers hidden, timer stopped, no thumbnail source.
    void showNothing();
    void updateMarkers();
    // The stop mark's bar at the track's end, when the entry shown has one.
    void paintStopMark(juce::Graphics& g, juce::Rectangle<float> area);
    static void moveMarker(juce::DrawableRectangle& marker, juce::Rectangle<float> area);

    ReelboxProcessor& processor;

    juce::ScrollBar scrollbar{false};
    CheckedEntryPointer entry;
    juce::AudioThumbnailCache thumbnailCache{5};
    juce::AudioThumbnail thumbnail;
    // Seconds of the track; may reach before 0 or past the end, so that the position stays centred.
    juce::Range<double> visibleRange;
    juce::File lastFileDropped;
    juce::DrawableRectangle positionMarker;
    juce::DrawableRectangle cueMarker;
    juce::DrawableRectangle loopRegion;
    WaveformTimelinePlace timelinePlace;
    float zoom = 0.0f;
    juce::String supportedWildcard{"*"};
    // Why the entry shown has no waveform (empty when it has one), set with the entry.
    juce::String problemText;
    // The drag under way: the position when the button went down, and whether it left the dead zone.
    float positionAtMouseDown = 0.0f;
    bool dragging = false;
    // Where the scroll bar's thumb was put last, to tell how far a drag of it moved.
    double thumbStart = 0.0;
    // Whether the last paint drew a stop mark: a mark toggled elsewhere (MIDI, the table) repaints.
    bool stopMarkPainted = false;
    // The hot cues, segue and intro end the last paint drew (WaveformCueMarks::fingerprint): points
    // set elsewhere (keys, MIDI) repaint.
    juce::uint64 cueMarksPainted = 0;
    // The fades the last paint shaded (their bits): fades set from the menu, the table or a remote
    // are shown at the next look at the latest, over the whole view, also while paused.
    juce::uint64 fadesPainted = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WaveformView)
};
