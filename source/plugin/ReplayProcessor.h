#pragma once

#include "common/ReaderEpoch.h"
#include "playlist/PlaylistEntry.h"
#include "playlist/PlaylistSnapshot.h"
#include "playlist/SettingsStore.h"
#include "playlist/TrackStreamer.h"
#include "plugin/HostParameter.h"
#include "plugin/MidiLearnMap.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <deque>
#include <memory>

class FolderScanJob;

// The plug-in's audio processor: identity, parameters, state chunk, the playlist and the playback
// engine.
//
// Threads and ownership
// ---------------------
// Three threads meet here: the message thread (editor, playlist commands), the host's audio thread
// (processBlock) and the track loader of `streamer`, which owns all file access for playback.
//
// The playlist is read-copy-update. The message thread owns `entries` and is the only thread that
// adds, removes or deletes entries. After every change it publishes a new immutable
// PlaylistSnapshot (the list of entry pointers) with one atomic pointer swap. The audio thread and
// the loader read whichever snapshot they loaded, without a lock. A replaced snapshot and a removed
// entry go to `retired` and are deleted on the message thread only once both readers have left the
// pass in which they could have seen them (audioEpoch, the loader's epoch). A removed entry writes
// its points into the settings store at once, so the store never waits for that.
//
// `currentIndex` and the transport flags are atomics that both threads write. A removal that moves
// the current entry's index changes the index and the snapshot together inside a version window
// (`playlistVersion` odd); the audio thread only trusts an index read outside such a window, and
// otherwise keeps playing what it played. `selectionSerial` counts selections that restart a track
// (selectTrack, removal of the current entry), so that re-selecting the current entry is seen.
//
// Playback. The audio thread owns the play state (`playback`): which entry it plays, on which
// TrackStream, and the stream's cursor. It never opens, reads or closes a file in a real-time run:
// it looks the current entry's stream up in the streamer (opened by the loader, with landing pads
// decoded at the cue, point A and the file's start, and at the cues of the next and previous
// entries), plays silence while a stream or a block is not there yet and keeps the position moving,
// and lets the loader close what it no longer plays. It names the stream it plays to the loader
// before it checks that the stream is still registered, so the loader never closes it under it.
// Positions set from the message thread (drag, CUE, F10) are requests that the audio thread
// applies at the start of its next block.
//
// A run that must be exact (the host renders offline, or no host has prepared the processor: tools
// and tests drive it directly) opens, decodes and closes on the calling thread as it goes, so its
// output is what the engine's rules give block for block, with no dependence on the loader's timing.
class ReplayProcessor : public juce::AudioProcessor, private juce::Timer, private TrackStreamer::Planner
{
public:
    ReplayProcessor();
    ~ReplayProcessor() override;

    //==============================================================================================
    const juce::String getName() const override { return "Reelbox"; }
    // Marks the processor as driven by a host (real-time unless the host says it renders offline) and
    // tells the loader the rate, so that it can prepare the current track before the first block.
    // An open stream keeps the rate it was opened for.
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
    using EditorFactory = juce::AudioProcessorEditor* (*)(ReplayProcessor&);
    static void setEditorFactory(EditorFactory factory) { editorFactory = factory; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return editorFactory.load() != nullptr; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return "Default"; }
    void changeProgramName(int, const juce::String&) override {}

    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    //==============================================================================================
    // The two host parameters by index: 0 "gain" (stored, never heard), 1 "delay" (seconds of
    // silence after each track). Other indices read as 0 / empty text and are ignored when set.
    static constexpr int gainParameterIndex = 0;
    static constexpr int delayParameterIndex = 1;
    float getParameterValue(int index) const;
    void setParameterValue(int index, float value);
    juce::String getParameterNameText(int index) const;
    juce::String getParameterValueText(int index) const;

    //==============================================================================================
    // Transport (any thread). Both return the new value.
    bool togglePlay();
    bool toggleLoop();
    void performAction(int action);

    //==============================================================================================
    // Playlist (message thread, except selectTrack, which the engine also calls).
    void addFile(const juce::File& file);
    // Offers every file below the folder to addFile, in scan order (see DirectoryScanner). Blocks
    // until the whole tree is done.
    void addDirectory(const juce::File& dir);
    // Writes the paths of the playlist as a playlist file; returns whether the write succeeded.
    bool savePlaylist(const juce::File& file);
    // Appends each path of a playlist file through addFile, keeping the current index. Returns
    // false, adding nothing, when the file does not parse or is not a playlist file.
    bool loadPlaylist(const juce::File& file);
    // Appends an entry that was created elsewhere (e.g. by a background scan) on the message thread.
    void appendEntry(std::unique_ptr<PlaylistEntry> entry);
    void removeEntry(int index);
    void clearPlaylist();
    void selectTrack(int index);
    int getCurrentIndex() const;
    int getNumEntries() const { return entries.size(); }
    PlaylistEntry* getEntry(int index) const { return entries[index]; }
    // The entry at currentIndex, or null when the index points nowhere.
    PlaylistEntry* getCurrentEntry() const { return entries[currentIndex.load()]; }

    // Repositions an entry's play position, excluding the audio callback while it does so.
    void setEntryPosition(PlaylistEntry* entry, float seconds);
    void jumpToCue(PlaylistEntry* entry);

    // Deletes the snapshots and entries that no reader can reach any more. Message thread; also
    // runs on a timer and after every playlist change.
    void collectRetiredSources();

    // Whether this block runs under real-time rules: a host prepared us and does not render offline.
    bool isRealtimeRun() const { return preparedByHost.load() && !isNonRealtime(); }

    // Tests and benchmarks: waits until the loader has prepared everything it currently wants.
    bool waitForStreaming(int timeoutMs = 5000) { return streamer.waitUntilSettled(timeoutMs); }
    TrackStreamer::Statistics getStreamingStatistics() { return streamer.getStatistics(); }

    juce::AudioFormatManager& getFormatManager() { return formatManager; }
    SettingsStore& getDataStore() { return *dataXml; }

    // The state chunk's XML text (one line, no declaration), for tests and diagnostics.
    juce::String createStateXmlText() const;

    //==============================================================================================
    // Editor size, saved in the state chunk. Message thread / host state thread.
    int uiWidth = 800;
    int uiHeight = 500;
    MidiLearnMap midiMap;

    // The background scan adding files and folders to the playlist, if one was started (see
    // FolderScanJob). It outlives the editor that started it; the processor stops it before
    // anything else on destruction. Message thread.
    std::unique_ptr<FolderScanJob> folderScan;

private:
    // What the audio thread is playing. Audio thread only.
    struct Playback
    {
        // Compared by address; dereferenced only while it is in the block's snapshot.
        PlaylistEntry* entry = nullptr;
        int indexHint = -1;
        TrackStream* stream = nullptr;
        juce::uint64 entryId = 0;
        juce::uint32 serial = 0;
    };

    // A real-time run waiting for the loader to open the current entry. Audio thread only.
    struct Waiting
    {
        juce::uint64 entryId = 0;
        juce::uint32 serial = 0;
        juce::int64 samples = 0;
        // False once the loader failed to open the file: it then starts at its cue when readable.
        bool carry = true;
    };

    // Deleted once neither the audio thread nor the loader can reach it. Message thread only.
    struct Retired
    {
        std::unique_ptr<PlaylistEntry> entry;
        std::unique_ptr<PlaylistSnapshot> snapshot;
        std::uint64_t audioStamp;
        std::uint64_t loaderStamp;
    };

    // Odd while the message thread moves the current index together with the list.
    class PlaylistEdit
    {
    public:
        explicit PlaylistEdit(std::atomic<juce::uint32>& versionToBump);
        ~PlaylistEdit();

    private:
        std::atomic<juce::uint32>& version;
    };

    void timerCallback() override
    {
        collectRetiredSources();
        midiMap.update();
    }
    void gatherWantedTracks(std::vector<TrackStreamer::WantedTrack>& wanted) override;

    // Message thread.
    void publishPlaylist();
    void retire(std::unique_ptr<PlaylistEntry> entry, std::unique_ptr<PlaylistSnapshot> snapshot);
    void selectTrackFromMessageThread(int index);

    // Audio thread.
    bool readPlaylist(const PlaylistSnapshot*& snapshot, int& index) const noexcept;
    void performTrackAction(int action, const PlaylistSnapshot& snapshot, bool realtime);
    void selectTrackFromAudioThread(int index, const PlaylistSnapshot& snapshot, bool realtime);
    TrackStream* streamFor(PlaylistEntry& entry, int index, const PlaylistSnapshot& snapshot, bool realtime,
                           int numSamples);
    TrackStream* adoptStream(TrackStream* stream) noexcept;
    void stopPlaying(const PlaylistSnapshot& snapshot, bool realtime);
    void playTrack(juce::AudioBuffer<float>& buffer, PlaylistEntry& entry, TrackStream& stream,
                   const PlaylistSnapshot& snapshot, bool realtime, bool mayChangeTrack);

    static std::atomic<EditorFactory> editorFactory;

    HostParameter* gain;
    HostParameter* delay;
    juce::AudioFormatManager formatManager;
    // The playlist's structure. Message thread only; readers use the published snapshot.
    juce::OwnedArray<PlaylistEntry> entries;
    // Message thread only.
    std::unique_ptr<SettingsStore> dataXml;

public:
    // Current track (-1 = none), transport flags and VOL gain: written whole by both threads.
    std::atomic<int> currentIndex{-1};
    std::atomic<bool> stopped{true};
    std::atomic<bool> looping{false};
    std::atomic<bool> midiActivity{false};
    std::atomic<float> outputGain{1.0f};

private:
    // Written by the message thread, read by the audio thread and the loader.
    std::atomic<PlaylistSnapshot*> publishedPlaylist{nullptr};
    std::atomic<juce::uint32> playlistVersion{0};
    // Written by both threads.
    std::atomic<juce::uint32> selectionSerial{0};
    // Set by prepareToPlay (host's thread), read by the audio thread.
    std::atomic<bool> preparedByHost{false};

    // The audio thread is inside processBlock while this is odd.
    ReaderEpoch audioEpoch;
    // Message thread only.
    std::deque<Retired> retired;

    // Audio thread only.
    Playback playback;
    Waiting waiting;
    // Track changes from MIDI that arrived while the message thread was moving the current index;
    // performed at the next block.
    std::array<int, 32> deferredActions{};
    int numDeferredActions = 0;

    // Last, so that the loader thread is stopped before anything it reads is destroyed.
    TrackStreamer streamer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ReplayProcessor)
};
