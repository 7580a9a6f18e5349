#pragma once

#include "editor/AboutPanel.h"
#include "editor/ConfigFile.h"
#include "editor/CountdownDisplay.h"
#include "editor/DamagedStoreNotice.h"
#include "editor/EditorDialogs.h"
#include "editor/EditorKeys.h"
#include "editor/HostWindowLimits.h"
#include "editor/HoverTooltips.h"
#include "editor/KeyboardFocusKeeper.h"
#include "editor/OnScreenConstrainer.h"
#include "editor/OscSettingsButton.h"
#include "editor/PlaylistFileCommands.h"
#include "editor/PlaylistTable.h"
#include "editor/PlaylistTableModel.h"
#include "editor/PlaylistViewFollower.h"
#include "editor/RestoreProgressLabel.h"
#include "editor/ScanProgressWindow.h"
#include "editor/TransportPanel.h"
#include "editor/WaveformView.h"
#include "engine/TransportActions.h"
#include "lookandfeel/ZelvarLightLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

class ReelboxProcessor;

// The plug-in's window: the playlist command buttons, the playlist table, the waveform view, the
// countdown strip, the transport panel and a resize corner. It owns the table's model and is the
// buttons' listener, keeps the table selection, the waveform view and the transport panel on the
// processor's current track with a 200 ms timer (through PlaylistViewFollower), which also updates
// the countdown, answers the keys (EditorKeys), and makes its theme the framework's default while it
// exists. The commands that ask for a file or folder are PlaylistFileCommands, which remembers the
// choosers' folders in the editor's ".config".
//
// The editor holds no model data: the playlist, the current track and the transport flags are the
// processor's. Folders are added by the processor's background scan (FolderScanJob), which goes on
// when the window closes. The file choosers and message boxes are asynchronous and owned by the
// editor (a plug-in may not run modal loops); their callbacks never reach a closed editor.
//
// Threads: message thread only, which owns the playlist's structure. The playlist is changed through
// the processor, which publishes every change as a new immutable snapshot for the audio thread and
// the track loader to read without a lock, so no command waits for the audio callback or holds it
// up. The transport flags are the processor's atomics.
class ReelboxEditor : public juce::AudioProcessorEditor,
                      public juce::Button::Listener,
                      public juce::Slider::Listener,
                      public juce::Timer,
                      public juce::AudioProcessorListener,
                      public juce::KeyListener
{
public:
    explicit ReelboxEditor(ReelboxProcessor& owner);
    // With dialogs of the caller's own (tests answer the choosers themselves).
    ReelboxEditor(ReelboxProcessor& owner, std::unique_ptr<EditorDialogs> dialogs);
    ~ReelboxEditor() override;

    // Makes this the editor that every ReelboxProcessor creates (the plug-in does it at start-up).
    static void installAsProcessorEditor();

    // The seven command buttons, in their order along the top.
    enum Command
    {
        addPathCommand,
        addFileCommand,
        deleteCommand,
        clearCommand,
        loadCommand,
        saveCommand,
        aboutCommand,
        numCommands
    };

    // The table's column ids.
    static constexpr int fileColumn = PlaylistTableModel::fileColumn;
    static constexpr int titleColumn = PlaylistTableModel::titleColumn;
    static constexpr int artistColumn = PlaylistTableModel::artistColumn;
    static constexpr int lufsColumn = PlaylistTableModel::lufsColumn;
    static constexpr int timelineColumn = PlaylistTableModel::timelineColumn;
    // The LUFS column keeps its width; the others share what is left.
    static constexpr int lufsColumnWidth = 56;

    //==============================================================================================
    void paint(juce::Graphics& g) override;
    void resized() override;

    void buttonClicked(juce::Button* button) override;

    void sliderValueChanged(juce::Slider*) override {}
    void timerCallback() override;
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}

    using juce::Component::keyPressed;
    // What EditorKeys makes of the key; every key is reported as consumed.
    bool keyPressed(const juce::KeyPress& key, juce::Component* originatingComponent) override;

    // Adds dropped files and folders in the order given, through the background job that +PATH
    // uses.
    void addDroppedItems(const juce::StringArray& paths);

    //==============================================================================================
    // The parts, for hosts of the editor and for tests.
    juce::TextButton& getCommandButton(Command command) { return *commandButtons[(size_t)command]; }
    PlaylistTable& getPlaylistTable() { return *playlistTable; }
    DamagedStoreNotice& getDamagedStoreNotice() { return *storeNotice; }
    PlaylistTableModel& getPlaylistTableModel() { return tableModel; }
    WaveformView& getWaveformView() { return *waveformView; }
    TransportPanel& getTransportPanel() { return transportPanel; }
    CountdownDisplay& getCountdownDisplay() { return countdownDisplay; }
    AboutPanel& getAboutPanel() { return aboutPanel; }
    OscSettingsButton& getOscButton() { return oscButton; }
    ScanProgressWindow& getScanProgressWindow() { return scanProgress; }
    RestoreProgressLabel& getRestoreProgress() { return restoreProgress; }
    juce::ResizableCornerComponent& getResizeCorner() { return *resizeCorner; }
    juce::ComponentBoundsConstrainer& getSizeConstrainer() { return constrainer; }
    juce::TooltipWindow& getTooltipWindow() { return tooltips->getWindow(); }
    HoverTooltips& getHoverTooltips() { return *tooltips; }
    ConfigFile& getConfig() { return settings; }
    PlaylistFileCommands& getFileCommands() { return *fileCommands; }
    int getLastTrackIndex() const { return viewFollower->getLastTrackIndex(); }

    // Clicks leave the keyboard focus where it was (see keepFocusAway).
    static void keepFocusAway(juce::Button& button);

private:
    // The children, built in the order they stack in (each one above those before it).
    void addWaveformView();
    void addCommandButtons();
    void addPlaylistTable();
    // The keys (EditorKeys) and what brings them to the editor (KeyboardFocusKeeper).
    void addKeys();
    void addResizeCorner();
    // The scan window and the about panel, above everything else, and the tooltips.
    void addOverlays();

    void deleteSelectedEntry();
    void clearPlaylist();

    void refreshTable();
    // The countdown strip, with the warning time the user chose in it.
    void addCountdown();
    void showCountdown();

    ReelboxProcessor& reelboxProcessor;

    // Members in construction order; destroyed in reverse, so ".config" is written after every
    // component is gone.
    AboutPanel aboutPanel;
    ConfigFile settings{"Reelbox"};
    juce::AudioFormatManager thumbnailFormats;
    ZelvarLightLookAndFeel lookAndFeel;
    // Shows the buttons' tooltips (after the framework's usual delay) inside the editor's window,
    // above every other child.
    std::unique_ptr<HoverTooltips> tooltips;
    std::unique_ptr<WaveformView> waveformView;
    PlaylistTableModel tableModel{reelboxProcessor};
    std::unique_ptr<PlaylistTable> playlistTable;
    std::unique_ptr<DamagedStoreNotice> storeNotice;
    std::unique_ptr<EditorKeys> keys;
    // Built after the keys, which it hangs on the window; removed first.
    std::unique_ptr<KeyboardFocusKeeper> focusKeeper;
    std::unique_ptr<juce::ResizableCornerComponent> resizeCorner;
    // Also keeps the window inside its display's user area while the corner is dragged.
    OnScreenConstrainer constrainer{*this};
    // Only inside an LV2 host.
    std::unique_ptr<HostWindowLimits> hostWindowLimits;
    std::array<std::unique_ptr<juce::TextButton>, numCommands> commandButtons;
    TransportPanel transportPanel;
    CountdownDisplay countdownDisplay;
    // Beside ABOUT: the instance's OSC settings.
    OscSettingsButton oscButton;
    // In the top bar, left of OSC: a restored list's files being checked.
    RestoreProgressLabel restoreProgress;
    // The countdown's rows, kept so that a timer tick does not allocate.
    std::vector<ShowCountdown::Row> countdownRows;

    ScanProgressWindow scanProgress;
    // Built at the end of the constructor, from the playlist as it is then.
    std::unique_ptr<PlaylistViewFollower> viewFollower;
    // +PATH, +FILE, LOAD and SAVE; built once the dialogs are, which it asks through.
    std::unique_ptr<PlaylistFileCommands> fileCommands;
    // Last, so that an open chooser or box closes before anything its callback could use goes.
    std::unique_ptr<EditorDialogs> dialogs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ReelboxEditor)
};
