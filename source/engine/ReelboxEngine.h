#pragma once

#include "common/ReaderEpoch.h"
#include "engine/GoGuard.h"
#include "engine/HostTransportFollower.h"
#include "engine/LoudnessAnalyzer.h"
#include "engine/MidiFeedback.h"
#include "engine/MidiLearnMap.h"
#include "engine/MixSettings.h"
#include "engine/PlaybackEngine.h"
#include "engine/Playlist.h"
#include "engine/PlaylistEntry.h"
#include "engine/PlaylistState.h"
#include "engine/PointsAutosave.h"
#include "engine/PreviewPlayer.h"
#include "engine/PreviewState.h"
#include "engine/ShowSettings.h"
#include "engine/StateRestoreJob.h"
#include "engine/TrackEventQueue.h"
#include "engine/TransportState.h"
#include "media/SettingsStore.h"
#include "streaming/ResamplingQuality.h"
#include "streaming/TrackStreamer.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class FolderScanJob;

// The player without a host: the playlist, the block engine, the track loader, the loudness
// analyzer and the mix settings, driven by whoever plays (the plug-in's processor, the renderer, the
// tests) through this one API. It knows nothing of juce::AudioProcessor or of any window.
//
// Threads, one per part (each part's header says which of its functions which thread calls):
//  - render() on the thread that plays: a host's audio thread, or the caller of an offline run;
//  - the playlist, the restore, the loudness and serviceMessageThread() on the message thread (a
//    tool without a message loop is its own message thread and calls serviceMessageThread itself);
//  - the track loader and the loudness analyzer on their own threads.
class ReelboxEngine
{
public:
    // Where the MIDI bindings come from: the plug-in folder's midi.map, or nowhere for a tool that
    // takes no MIDI (the renderer), which then never opens that file.
    enum class MidiMapFile
    {
        pluginFolder,
        none
    };

    // A tool that must leave the plug-in's files as they are (the renderer) asks for a read-only
    // settings store: it reads the stored points and never writes data.xml.
    explicit ReelboxEngine(SettingsStore::Access storeAccess = SettingsStore::Access::readWrite,
                           MidiMapFile midiMapFile = MidiMapFile::pluginFolder);
    // Stops the jobs and the loader, lets the entries store their points and saves data.xml.
    ~ReelboxEngine();

    ReelboxEngine(const ReelboxEngine&) = delete;
    ReelboxEngine& operator=(const ReelboxEngine&) = delete;

    //==============================================================================================
    // Playing. prepare: a host is about to play at this rate (the loader prepares the current track
    // for it, and the next block that finds the host playing counts as its start). Any thread but the
    // playing one, before playing.
    void prepare(double sampleRate, int maximumBlockSize);

    struct HostBlock
    {
        float sampleRate = 44100.0f;
        // Real-time rules: never wait for the loader; what is not ready yet plays as silence.
        bool realtime = false;
        // The host's transport, followed while HOST is on; null when there is none.
        juce::AudioPlayHead* playHead = nullptr;
        // The preview output's two channels, as long as the main buffer; null when the host gave the
        // plug-in none.
        juce::AudioBuffer<float>* preview = nullptr;
    };
    // One block: MIDI to transport actions, the tracks' audio, the end and loop rules, then the
    // preview. Real-time safe when host.realtime is set.
    void render(juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, const HostBlock& host);
    // The playing thread, after render(): appends the block's MIDI feedback to `out` (see
    // MidiFeedback; nothing while it is off). Real-time safe when `out` has room reserved.
    void writeMidiFeedback(juce::MidiBuffer& out) noexcept;

    // What happened to tracks since the last call, oldest first: the engine's (started, ended, moved
    // over, could not be opened, stopped) and the loudness measurements handed to entries. One
    // reader: the message thread, or the caller that renders offline. Events that no one takes are
    // dropped once a queue is full.
    void takeTrackEvents(std::vector<TrackEvent>& into);

    // Message thread, a few times a second (the processor's timer; a tool between blocks): frees what
    // the audio thread let go of, hands loudness results to their entries, folds MIDI bindings
    // learned on the audio thread into the table and writes edited points to data.xml once edits
    // have paused (see PointsAutosave).
    void serviceMessageThread();

    //==============================================================================================
    // Transport. The toggles are for any thread and return the new value. performAction carries out
    // every TransportAction (see TransportActions) on the message thread: a track action changes the
    // selection, JumpToCue moves `entry` (null: nothing) to its cue, ToggleStopMark flips the stop
    // mark of `entry` (null: of the current track, if any), JumpToHotCue1 ... 8 move `entry` (null:
    // the current track) to that hot cue when it is set, SetSegueAtPosition and SetIntroAtPosition
    // put that point of `entry` (null: the current track) at its play position. MIDI reaches the
    // engine directly.
    TransportState& getTransport() { return transport; }
    bool togglePlay() { return transport.togglePlay(); }
    // FADE: the playing track fades out over ShowSettings::fadeToStopSeconds, then playback stops
    // with the next track current at its cue; a second press during the fade stops at once. Any
    // thread.
    void fadeOutAndStop();
    ShowSettings& getShowSettings() { return show; }
    const ShowSettings& getShowSettings() const { return show; }
    bool toggleLoop() { return transport.toggleLoop(); }
    bool toggleFollowHost() { return transport.toggleFollowHost(); }
    void performAction(int action, PlaylistEntry* entry = nullptr);

    //==============================================================================================
    // Preview output (see PreviewState): any thread. togglePreview stops a playing preview, else
    // plays the entry (null: nothing) from where its last preview was, or from its cue. The action
    // TogglePreview without an entry previews the editor's selected row, else the current one.
    PreviewState& getPreview() { return preview; }
    const PreviewState& getPreview() const { return preview; }
    void togglePreview(const PlaylistEntry* entry) { previewPlayer.toggle(entry); }
    void startPreview(const PlaylistEntry& entry, float seconds) { previewPlayer.start(entry, seconds); }
    // A click in the waveform while the entry previews.
    void movePreview(float seconds) { previewPlayer.move(seconds); }
    void stopPreview() { previewPlayer.stop(); }

    //==============================================================================================
    // Playlist (message thread; see Playlist).
    Playlist& getPlaylist() { return playlist; }
    const Playlist& getPlaylist() const { return playlist; }
    // Message thread: an entry's points moved (cue, A, B); the loader decodes their pads now.
    void wakeLoader() { streamer.wake(); }
    // Whether the track loader's last attempt to open the entry's file failed. Any thread.
    bool hasFailedToOpen(const PlaylistEntry& entry) const
    {
        return streamer.hasFailedToOpen(entry.getEntryId());
    }
    // The background scan adding files and folders to the playlist, if one was started (see
    // FolderScanJob). It outlives the editor that started it. Message thread.
    std::unique_ptr<FolderScanJob> folderScan;

    //==============================================================================================
    // State. A restore applies the settings at once and stops the player; the playlist follows from
    // StateRestoreJob, which reads its files on its own thread and publishes it on the message
    // thread (dropping what a folder scan was still adding): at once when reading is quick, else
    // within a moment with the rows not read yet unchecked, filled in as they are read. Until it is
    // shown the captured state is the restored one. Any thread but the audio thread.
    void restore(PlaylistState state);
    PlaylistState capturePlaylistState() const;
    // Message thread: waits until the last restored playlist is published and every row checked.
    bool waitForRestore(int timeoutMs = 20000) { return restoreJob->waitUntilApplied(timeoutMs); }
    // Progress of a restore being read: entries read, out of how many (0 of 0 when none).
    int getNumRestoredEntriesRead() const { return restoreJob->getNumRead(); }
    int getNumRestoredEntriesToRead() const { return restoreJob->getNumToRead(); }

    //==============================================================================================
    // Settings (any thread).
    // Seconds of silence after each track (the host parameter "delay"); read by the audio thread at
    // each track's end.
    std::atomic<float>& getGapSeconds() { return gapSeconds; }
    // How tracks at another rate than the host's are converted. New instances use High; the state
    // chunk of an older project keeps Standard. The engine reads it every block and the loader
    // follows it, while a track that is already playing keeps the quality it started with.
    void setResamplingQuality(ResamplingQuality quality) { resamplingQuality.store(quality); }
    ResamplingQuality getResamplingQuality() const { return resamplingQuality.load(); }
    MixSettings& getMixSettings() { return mix; }
    const MixSettings& getMixSettings() const { return mix; }
    // The ramp at the transport's seams in seconds (0 = hard cuts; 5 ms by default).
    void setSeamRampSeconds(float seconds);
    // Crossfade between tracks in seconds (0 = none: the gap applies). Negative and non-finite
    // values read as 0. A crossfade already running keeps its length.
    void setCrossfadeSeconds(float seconds);
    // The loudness target: when on, each measured track plays at targetLufs (true peak held at or
    // below -1 dBTP), from its next start. Off by default.
    void setLoudnessTarget(bool enabled, float targetLufs);

    //==============================================================================================
    // Loudness (message thread). updateLoudness hands finished measurements to their entries and to
    // data.xml and asks the background analyzer for the entries not measured yet.
    void updateLoudness();
    // Counts the measurements handed to entries (by the analyzer or measureLoudnessNow), so that a
    // view knows when to show them.
    int getLoudnessRevision() const { return loudnessRevision; }
    // Waits for the analyzer, then updates.
    bool waitForLoudness(int timeoutMs = 10000);
    // Tools that render at once (the renderer): measures every entry not measured yet on the
    // calling thread (never the audio thread). `cancel`, when given, is polled while measuring: once
    // set, the entries not measured yet stay so.
    void measureLoudnessNow(const std::atomic<bool>* cancel = nullptr);

    juce::AudioFormatManager& getFormatManager() { return formatManager; }
    // The store of every file's points (data.xml). Message thread.
    SettingsStore& getSettingsStore() { return *settingsStore; }
    // The MIDI bindings: handleMessage on the audio thread, the rest on the message thread.
    MidiLearnMap& getMidiMap() { return midiMap; }
    // MIDI feedback to the controller's lights: switched on any thread, written by the playing one.
    MidiFeedback& getMidiFeedback() { return midiFeedback; }
    const MidiFeedback& getMidiFeedback() const { return midiFeedback; }

    // Tests and benchmarks: waits until the loader has prepared everything it currently wants.
    bool waitForStreaming(int timeoutMs = 5000) { return streamer.waitUntilSettled(timeoutMs); }
    bool isStreamingIdle() const noexcept { return streamer.isIdle(); }
    TrackStreamer::Statistics getStreamingStatistics() { return streamer.getStatistics(); }

private:
    // Whether a press of PLAY, NEXT or PREVIOUS from the editor is taken (see GoGuard).
    bool takeGo();
    // Message thread: the restored playlist's entries replace the list in one publish.
    void applyRestoredPlaylist(const PlaylistState& state, std::vector<PlaylistEntry::FileInfo> infos);
    // Message thread: the restored rows from firstRow on, checked now, replace their unchecked
    // entries (those still in the list).
    void fillRestoredRows(size_t firstRow, std::vector<PlaylistEntry::FileInfo> infos);
    // The playing thread, after a block: what MIDI asked of the current track (see
    // TransportState::pendingStopMarkToggles and pendingHotCueJump): its stop mark flips, its segue
    // or intro end moves to the play position, it jumps to a hot cue. Without allocation or lock;
    // while the message thread is moving the index they wait for the next block.
    void applyMidiEntryRequests() noexcept;
    // The playing thread: the states the controller's lights show and the bindings that carry them.
    // The current track's stop mark keeps its last value while the message thread is moving the
    // index.
    MidiFeedbackRule::Frame captureFeedbackFrame() noexcept;
    // Message thread: moves the entry (null: nothing) to its hot cue (1 ... 8), if set.
    void jumpToHotCue(PlaylistEntry* entry, int hotCue);
    void forgetLoudnessRequestsOfRemovedEntries();
    // Message thread: hands the lengths counted by decoding since the last call to data.xml.
    void storeNewLengthCounts();
    void noteLoudnessMeasured(const PlaylistEntry& entry, int index);

    juce::AudioFormatManager formatManager;
    std::unique_ptr<SettingsStore> settingsStore;
    LoudnessAnalyzer loudnessAnalyzer{formatManager};
    // Entries of the playlist already handed to the analyzer. Message thread.
    std::unordered_set<juce::uint64> loudnessRequested;
    // See getLoudnessRevision. Message thread.
    int loudnessRevision = 0;
    // Pushed by the engine on the playing thread; see takeTrackEvents.
    TrackEventQueue trackEvents;
    // Loudness events waiting for takeTrackEvents, at most TrackEventQueue::capacity. Message thread.
    std::vector<TrackEvent> loudnessEvents;
    // The playing thread is inside a block while this is odd (see ReaderEpoch).
    ReaderEpoch audioEpoch;
    TransportState transport;
    // Written by any thread (editor, host parameter, state restore, renderer); read by the audio
    // thread.
    std::atomic<float> gapSeconds{0.5f};
    // Written by any thread (editor, state restore, renderer); read by the loader and audio threads.
    std::atomic<ResamplingQuality> resamplingQuality{ResamplingQuality::high};
    MixSettings mix;
    ShowSettings show;
    PreviewState preview;
    // The editor's presses of PLAY, NEXT and PREVIOUS (MIDI's have the engine's own). Message thread.
    GoGuard goGuard;
    MidiLearnMap midiMap;
    // Its switch for any thread; what it last sent, the playing thread's (see MidiFeedback).
    MidiFeedback midiFeedback;
    Playlist playlist;
    PlaybackEngine engine;
    PreviewPlayer previewPlayer;
    // Message thread.
    PointsAutosave pointsAutosave{playlist, *settingsStore};
    // The playing thread's; reset by prepare (before playing).
    HostTransportFollower hostFollower;
    // The entry ids of the last restored list's rows that were shown unchecked (0: checked at once),
    // by row. Message thread.
    std::vector<juce::uint64> uncheckedRestoredIds;
    // Reset first in the destructor: it applies restores to the playlist and the store.
    std::unique_ptr<StateRestoreJob> restoreJob;
    // Last, so that the loader thread is stopped before anything it reads is destroyed.
    TrackStreamer streamer;
};
