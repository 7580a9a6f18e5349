#pragma once

#include "engine/FolderScanJob.h"
#include "engine/ReelboxEngine.h"
#include "plugin/HostParameter.h"
#include "remote/OscRemote.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

// The plug-in's audio processor: the host shell over ReelboxEngine. It holds what only a host needs
// (identity, buses, the two parameters, the state chunk, the editor's size and factory) and hands
// playing to the engine. The members below the shell forward to the engine for the editor, which
// holds a processor, and for the benchmarks that still play through one; new code talks to
// getEngine().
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
    // Bypassed, the audio is left as the framework leaves it and no MIDI goes out: what came in is
    // not echoed back to the controller.
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    // MIDI feedback to a controller's lights (see MidiFeedback): the only MIDI that goes out.
    bool producesMidi() const override { return true; }
    bool silenceInProducesSilenceOut() const override { return false; }
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    // The editor comes from a factory that the plug-in installs: the engine never links the GUI,
    // and a processor without one (the engine tests) has no editor.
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
    // playlist and the player's settings (PlaylistState, the mix, show and OSC settings, and
    // midiFeedback="1" while MIDI feedback is on). Both are for any thread but the audio
    // thread. A restore applies the size, the parameters and the settings at once and stops the
    // player; the playlist follows from StateRestoreJob, which reads its files on its own thread
    // and publishes it on the message thread (dropping what a folder scan was still adding to the
    // list it replaces). Until then the chunk written is the restored one.
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    // The state chunk's XML text (one line, no declaration), for tests and diagnostics.
    juce::String createStateXmlText() const;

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
    // The player.
    ReelboxEngine& getEngine() { return engine; }
    // OSC remote control of this instance (off until the user or the project turns it on).
    OscRemote& getOscRemote() { return oscRemote; }

    void addFile(const juce::File& file) { playlist.addFile(file); }
    bool savePlaylist(const juce::File& file) const { return playlist.save(file); }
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
    bool hasFailedToOpen(const PlaylistEntry& entry) const { return engine.hasFailedToOpen(entry); }

    void setCrossfadeSeconds(float seconds) { engine.setCrossfadeSeconds(seconds); }
    float getCrossfadeSeconds() const { return engine.getMixSettings().crossfadeSeconds.load(); }
    void setLoudnessTarget(bool enabled, float targetLufs) { engine.setLoudnessTarget(enabled, targetLufs); }
    bool isLoudnessTargetEnabled() const { return engine.getMixSettings().targetEnabled.load(); }
    float getLoudnessTargetLufs() const { return engine.getMixSettings().targetLufs.load(); }
    int getLoudnessRevision() const { return engine.getLoudnessRevision(); }

    juce::AudioFormatManager& getFormatManager() { return engine.getFormatManager(); }
    SettingsStore& getSettingsStore() { return engine.getSettingsStore(); }
    void wakeLoader() { engine.wakeLoader(); }

private:
    void timerCallback() override;
    // Creates a parameter owned by the AudioProcessor base, in the host's parameter order.
    HostParameter& addHostParameter(const juce::String& name, float initialValue,
                                    std::atomic<float>& storage);

    static std::atomic<EditorFactory> editorFactory;

    ReelboxEngine engine;
    Playlist& playlist = engine.getPlaylist();
    // After the engine, so that it stops listening before the engine goes.
    OscRemote oscRemote{engine};
    // "gain" is stored and never heard; "delay" is the engine's gap after each track.
    std::atomic<float> gainValue{1.0f};
    HostParameter& gain = addHostParameter("gain", 1.0f, gainValue);
    HostParameter& delay = addHostParameter("delay", 0.5f, engine.getGapSeconds());
    // Set by prepareToPlay (host's thread), read by the audio thread.
    std::atomic<bool> preparedByHost{false};

public:
    //==============================================================================================
    // The transport's fields under their long-standing names (see TransportState for who writes
    // what).
    std::atomic<bool>& stopped = engine.getTransport().stopped;
    std::atomic<bool>& looping = engine.getTransport().looping;
    std::atomic<bool>& midiActivity = engine.getTransport().midiActivity;
    std::atomic<float>& outputGain = engine.getTransport().outputGain;
    std::atomic<bool>& followHost = engine.getTransport().followHost;

    // Editor size, saved in the state chunk. Message thread / host state thread.
    int uiWidth = 800;
    int uiHeight = 500;
    // The MIDI bindings: handleMessage on the audio thread, the rest on the message thread.
    MidiLearnMap& midiMap = engine.getMidiMap();
    // The engine's background scan (see ReelboxEngine::folderScan). Message thread.
    std::unique_ptr<FolderScanJob>& folderScan = engine.folderScan;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ReelboxProcessor)
};
