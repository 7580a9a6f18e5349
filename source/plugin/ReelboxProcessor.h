#pragma once

#include "common/ReaderEpoch.h"
#include "engine/HostTransportFollower.h"
#include "engine/LoudnessAnalyzer.h"
#include "engine/MidiLearnMap.h"
#include "engine/MixSettings.h"
#include "engine/PlaybackEngine.h"
#include "engine/Playlist.h"
#include "engine/PlaylistEntry.h"
#include "engine/StateRestoreJob.h"
#include "engine/TrackEventQueue.h"
#include "engine/TransportState.h"
#include "media/SettingsStore.h"
#include "plugin/HostParameter.h"
#include "streaming/ResamplingQuality.h"
#include "streaming/TrackStreamer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <unordered_set>

class FolderScanJob;

// The plug-in's audio processor: the facade that the host, the editor and the tools talk to. It
// holds the host shell itself (identity, parameters, state chunk) and hands the rest to the parts
// that own it, one per thread:
//  - Playlist: the entries and the current index (message thread), published as snapshots;
//  - PlaybackEngine: processBlock, block by block (the host's audio thread);
//  - TrackStreamer: the track loader thread, which owns all file access for playback.
// Each of them says which of its functions which thread calls.
class ReelboxProcessor : public juce::AudioProcessor, private juce::Timer
{
public:
    // A tool that must leave the plug-in's files as they are (the renderer) asks for a read-only
    // settings store: it reads the stored points and never writes data.xml.
    explicit ReelboxProcessor(SettingsStore::Access storeAccess = SettingsStore::Access::readWrite);
    ~ReelboxProcessor() override;

    //==============================================================================================
    // Host shell (the host's threads; processBlock on its audio thread).
    const juce::String getName() const override { return "Reelbox"; }
    // Marks the processor as driven by a host (real-time unless the host says it renders offline) and
    // tells the loader the rate, so that it can prepare the current track before the first block.
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool silenceInProducesSilenceOut() const override { return false; }
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    // The editor comes from a factory that the plug-in installs: the engine never links the GUI,
    // and a processor without one (renderer, engine tests) has no editor.
    using EditorFactory = juce::AudioProcessorEditor* (*)(ReelboxProcessor&);
    static void setEditorFactory(EditorFactory factory) { editorFactory = factory; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return editorFactory.load() != nullptr; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return "Default"; }
    void changeProgramName(int, const juce::String&) override {}

    // The chunk is the XML element MYPLUGINSETTINGS (editor size, the two parameters) holding the
    // playlist and the player's settings (PlaylistState). Both are for any thread but the audio
    // thread. A restore applies the size, the parameters and the settings at once and stops the
    // player; the playlist follows from StateRestoreJob, which reads its files on its own thread
    // and publishes it on the message thread (dropping what a folder scan was still adding to the
    // list it replaces). Until then the chunk written is the restored one.
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    // The state chunk's XML text (one line, no declaration), for tests and diagnostics.
    juce::String createStateXmlText() const;
    // The playlist and the settings as the chunk stores them.
    PlaylistState capturePlaylistState() const;
    // Message thread (tests, tools): waits until the last restored playlist is published.
    bool waitForRestore(int timeoutMs = 20000) { return restoreJob->waitUntilApplied(timeoutMs); }
    // Progress of a restore being read: entries read, out of how many (0 of 0 when none).
    int getNumRestoredEntriesRead() const { return restoreJob->getNumRead(); }
    int getNumRestoredEntriesToRead() const { return restoreJob->getNumToRead(); }

    // The two host parameters by index: 0 "gain" (stored, never heard), 1 "delay" (seconds of
    // silence after each track). Other indices read as 0 / empty text and are ignored when set.
    static constexpr int gainParameterIndex = 0;
    static constexpr int delayParameterIndex = 1;
    float getParameterValue(int index) const;
    void setParameterValue(int index, float value);
    juce::String getParameterNameText(int index) const;
    juce::String getParameterValueText(int index) const;

    // Whether this block runs under real-time rules: a host prepared us and does not render offline.
    bool isRealtimeRun() const { return preparedByHost.load() && !isNonRealtime(); }

    //==============================================================================================
    // Transport. The toggles are for any thread and return the new value; performAction is for the
    // message thread (a track action changes the selection; MIDI reaches the engine directly).
    bool togglePlay() { return transport.togglePlay(); }
    bool toggleLoop() { return transport.toggleLoop(); }
    bool toggleFollowHost() { return transport.toggleFollowHost(); }
    void performAction(int action);

    //==============================================================================================
    // Playlist (message thread; see Playlist).
    void addFile(const juce::File& file) { playlist.addFile(file); }
    void addDirectory(const juce::File& dir) { playlist.addDirectory(dir); }
    bool savePlaylist(const juce::File& file) const { return playlist.save(file); }
    bool loadPlaylist(const juce::File& file) { return playlist.load(file); }
    void appendEntry(std::unique_ptr<PlaylistEntry> entry) { playlist.append(std::move(entry)); }
    void removeEntry(int index) { playlist.remove(index); }
    void clearPlaylist() { playlist.clear(); }
    void selectTrack(int index) { playlist.select(index); }
    int getCurrentIndex() const { return playlist.getCurrentIndex(); }
    int getNumEntries() const { return playlist.size(); }
    juce::uint32 getNumPlaylistReplacements() const { return playlist.getNumReplacements(); }
    PlaylistEntry* getEntry(int index) const { return playlist.get(index); }
    // The entry at the current index, or null when the index points nowhere.
    PlaylistEntry* getCurrentEntry() const { return playlist.get(getCurrentIndex()); }
    void setEntryPosition(PlaylistEntry* entry, float seconds) { playlist.setEntryPosition(entry, seconds); }
    void jumpToCue(PlaylistEntry* entry);
    void collectRetiredSources() { playlist.collectRetired(); }
    // Whether the track loader's last attempt to open the entry's file failed. Any thread.
    bool hasFailedToOpen(const PlaylistEntry& entry) const
    {
        return streamer.hasFailedToOpen(entry.getEntryId());
    }

    // How tracks at another rate than the host's are converted. New instances use High; the state
    // chunk of an older project keeps Standard. Any thread; the engine reads it every block and the
    // loader follows it, while a track that is already playing keeps the quality it started with.
    void setResamplingQuality(ResamplingQuality quality) { resamplingQuality.store(quality); }
    ResamplingQuality getResamplingQuality() const { return resamplingQuality.load(); }

    // The ramp at the transport's seams in seconds (0 = hard cuts; 5 ms by default). Any thread.
    void setSeamRampSeconds(float seconds);
    float getSeamRampSeconds() const { return mix.seamRampSeconds.load(); }
    // Crossfade between tracks in seconds (0 = none: the gap applies). Negative and non-finite
    // values read as 0. Any thread; a crossfade already running keeps its length.
    void setCrossfadeSeconds(float seconds);
    float getCrossfadeSeconds() const { return mix.crossfadeSeconds.load(); }
    // The loudness target: when on, each measured track plays at targetLufs (true peak held at or
    // below -1 dBTP), from its next start. Off by default. Any thread.
    void setLoudnessTarget(bool enabled, float targetLufs);
    bool isLoudnessTargetEnabled() const { return mix.targetEnabled.load(); }
    float getLoudnessTargetLufs() const { return mix.targetLufs.load(); }
    // Loudness (message thread): hands finished measurements to their entries and to data.xml, and
    // asks the background analyzer for the entries not measured yet. The processor's timer calls it.
    void updateLoudness();
    // Counts the measurements handed to entries (by the background analyzer or measureLoudnessNow),
    // so that a view knows when to show them. Message thread.
    int getLoudnessRevision() const { return loudnessRevision; }
    // Tests: waits for the analyzer, then updates.
    bool waitForLoudness(int timeoutMs = 10000);
    // Tools that render at once (the renderer): measures every entry not measured yet on the
    // calling thread (never the audio thread).
    void measureLoudnessNow();

    // What happened to tracks since the last call, oldest first: the engine's (started, ended,
    // moved over, could not be opened, stopped) and the loudness measurements handed to entries.
    // One reader: the message thread, or the caller that renders offline. Events that no one takes
    // are dropped once a queue is full.
    void takeTrackEvents(std::vector<TrackEvent>& into);

    juce::AudioFormatManager& getFormatManager() { return formatManager; }
    // The store of every file's points (data.xml). Message thread.
    SettingsStore& getSettingsStore() { return *settingsStore; }

    // Message thread: an entry's points moved (cue, A, B); the loader decodes their pads now rather
    // than at its next slow look while no audio runs.
    void wakeLoader() { streamer.wake(); }
    // Tests and benchmarks: waits until the loader has prepared everything it currently wants.
    bool waitForStreaming(int timeoutMs = 5000) { return streamer.waitUntilSettled(timeoutMs); }
    TrackStreamer::Statistics getStreamingStatistics() { return streamer.getStatistics(); }

private:
    void timerCallback() override;
    // Message thread: the restored playlist's entries replace the list in one publish.
    void applyRestoredPlaylist(const PlaylistState& state, std::vector<PlaylistEntry::FileInfo> infos);
    void forgetLoudnessRequestsOfRemovedEntries();
    void noteLoudnessMeasured(const PlaylistEntry& entry, int index);
    // Creates a parameter owned by the AudioProcessor base, in the host's parameter order.
    HostParameter& addHostParameter(const juce::String& name, float initialValue);

    static std::atomic<EditorFactory> editorFactory;

    HostParameter& gain = addHostParameter("gain", 1.0f);
    HostParameter& delay = addHostParameter("delay", 0.5f);
    juce::AudioFormatManager formatManager;
    std::unique_ptr<SettingsStore> settingsStore;
    LoudnessAnalyzer loudnessAnalyzer{formatManager};
    // Entries of the playlist already handed to the analyzer. Message thread.
    std::unordered_set<juce::uint64> loudnessRequested;
    // See getLoudnessRevision. Message thread.
    int loudnessRevision = 0;
    // Pushed by the engine on the audio thread; see takeTrackEvents.
    TrackEventQueue trackEvents;
    // Loudness events waiting for takeTrackEvents, at most TrackEventQueue::capacity. Message thread.
    std::vector<TrackEvent> loudnessEvents;
    // The audio thread is inside a block while this is odd (see ReaderEpoch).
    ReaderEpoch audioEpoch;
    TransportState transport;
    // Set by prepareToPlay (host's thread), read by the audio thread.
    std::atomic<bool> preparedByHost{false};
    // Written by any thread (editor, state restore, renderer); read by the loader and audio threads.
    std::atomic<ResamplingQuality> resamplingQuality{ResamplingQuality::high};
    MixSettings mix;

public:
    //==============================================================================================
    // The transport's fields under their long-standing names (see TransportState for who writes
    // what).
    std::atomic<int>& currentIndex = transport.currentIndex;
    std::atomic<bool>& stopped = transport.stopped;
    std::atomic<bool>& looping = transport.looping;
    std::atomic<bool>& midiActivity = transport.midiActivity;
    std::atomic<float>& outputGain = transport.outputGain;
    std::atomic<bool>& followHost = transport.followHost;

    // Editor size, saved in the state chunk. Message thread / host state thread.
    int uiWidth = 800;
    int uiHeight = 500;
    // The MIDI bindings: handleMessage on the audio thread, the rest on the message thread.
    MidiLearnMap midiMap;

    // The background scan adding files and folders to the playlist, if one was started (see
    // FolderScanJob). It outlives the editor that started it; the processor stops it before
    // anything else on destruction. Message thread.
    std::unique_ptr<FolderScanJob> folderScan;

private:
    Playlist playlist;
    PlaybackEngine engine;
    // Audio thread only.
    HostTransportFollower hostFollower;
    // Reset first in the destructor: it applies restores to the playlist and the store.
    std::unique_ptr<StateRestoreJob> restoreJob;
    // Last, so that the loader thread is stopped before anything it reads is destroyed.
    TrackStreamer streamer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ReelboxProcessor)
};
