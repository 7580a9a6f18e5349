#pragma once

#include "plugin/HostParameter.h"
#include "plugin/MidiLearnMap.h"
#include "playlist/PlaylistEntry.h"
#include "playlist/SettingsStore.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

class FolderScanJob;

// The plug-in's audio processor: identity, parameters, state chunk, the playlist and the playback
// engine.
//
// Threads and ownership
// ---------------------
// The message thread owns the playlist's structure: only it adds, removes or deletes entries, and it
// does all file I/O for them (tags, readers, data.xml) before taking `playlistLock`, holding the lock
// only to swap pointers in `entries`. Deleted entries and closed sources are freed after the lock is
// released.
//
// The audio thread reads `entries`, the current entry and its source only while it holds
// `playlistLock`. In a real-time run it only try-locks it: when the message thread happens to hold
// it, the block is silent and the playlist is left alone (transport toggles still apply; track
// changes wait for the next block). It never frees a source itself: a source it closes goes into
// `retiredSources`, which the message thread empties. In a non-real-time run (bounce, renderer) the
// audio thread waits for the lock and frees directly, so the output is exact block for block.
//
// Single values shared by both threads (`currentIndex`, the transport flags, `outputGain`) are
// atomics, written whole by either thread.
class ReplayProcessor : public juce::AudioProcessor, private juce::Timer
{
public:
    ReplayProcessor();
    ~ReplayProcessor() override;

    //==============================================================================================
    const juce::String getName() const override { return "Reelbox"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool silenceInProducesSilenceOut() const override { return false; }
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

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

    // Frees the sources the audio thread closed. Message thread; also runs on a timer.
    void collectRetiredSources();

    juce::AudioFormatManager& getFormatManager() { return formatManager; }
    SettingsStore& getDataStore() { return *dataXml; }
    juce::CriticalSection& getPlaylistLock() { return playlistLock; }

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
    void timerCallback() override { collectRetiredSources(); }

    // Playlist lock held; the replaced source is handed back to the caller for freeing.
    void selectTrackLocked(int index, std::unique_ptr<ResampledAudioFormatReaderSource>& closed);
    void retire(std::unique_ptr<ResampledAudioFormatReaderSource> closedSource);
    void renderBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages, bool realtime, bool haveLock);
    // Next or previous track from the audio thread, playlist lock held.
    void performTrackAction(int action, bool realtime);

    HostParameter* gain;
    HostParameter* delay;
    juce::AudioFormatManager formatManager;
    // Structure owned by the message thread; read by the audio thread under playlistLock.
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
    juce::CriticalSection playlistLock;

    // Track changes from MIDI that arrived while the message thread held the playlist lock; the
    // audio thread performs them at its next locked block. Audio thread only.
    std::array<int, 32> deferredActions{};
    int numDeferredActions = 0;

    // Sources closed on the audio thread, waiting to be freed on the message thread.
    static constexpr int retiredCapacity = 64;
    juce::AbstractFifo retiredFifo{retiredCapacity};
    std::array<ResampledAudioFormatReaderSource*, retiredCapacity> retiredSources{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ReplayProcessor)
};
