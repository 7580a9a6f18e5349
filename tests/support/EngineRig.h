#pragma once

#include "engine/ReelboxEngine.h"
#include "support/AudioFixtures.h"
#include "support/PluginSandbox.h"

#include <initializer_list>
#include <vector>

// A player driven block by block, with tracks written as WAV files whose samples say which track
// and which file sample they are, so that a test can tell exactly what the host hears. The player
// is an engine (EngineRig) or, for the tests of the host shell and of the editor, a processor
// (ProcessorRig); both render the same blocks and decode them the same way.
class PlayerRig
{
public:
    static constexpr double fileRate = 44100.0;

    // JUCE's resampler reads this many file samples beyond what it has put out (its interpolation
    // window), so the engine's read position runs that far ahead of what is heard.
    static constexpr int resamplerLookAhead = 3;

    // What one output sample carries: a track number and the index of the file sample, or silence.
    struct Heard
    {
        int track = -1;
        juce::int64 index = -1;
        bool isSilence() const { return track < 0; }
        bool operator==(const Heard& other) const { return track == other.track && index == other.index; }
    };

    PlayerRig(int blockSize, double hostRate, bool realtime);
    virtual ~PlayerRig() = default;
    PlayerRig(const PlayerRig&) = delete;
    PlayerRig& operator=(const PlayerRig&) = delete;

    // The left channel's sample for a track's file sample; the right channel carries its negation.
    static float encode(int track, juce::int64 index);
    static Heard decode(float sample);

    juce::File trackFile(int track) const;
    bool writeTrack(int track, juce::int64 numSamples) const;
    // Writes the track's file and appends it to the playlist.
    PlaylistEntry& addTrack(int track, juce::int64 numSamples);

    // One block. Channel 0 enters with an input signal that must never be heard.
    const juce::AudioBuffer<float>& render(const juce::MidiBuffer& midi = {});
    // One block, decoded from the left channel; reports a failure when the right channel does not
    // carry the left one negated.
    std::vector<Heard> renderHeard(const juce::MidiBuffer& midi = {});
    // Several blocks, decoded and joined.
    std::vector<Heard> renderBlocks(int numBlocks);

    // The transport cuts hard instead of ramping (as before the ramps), so that every sample around
    // a jump, a seam or a pause decodes to the file sample it plays.
    void useHardCuts() { player().setSeamRampSeconds(0.0f); }

    // The entry at the current index, or null when the index points nowhere.
    PlaylistEntry* currentEntry();
    // The current entry's source read position in file samples, or -1 when none is open.
    juce::int64 readPosition();

    // Real-time rigs: lets the track loader catch up, as the time between two host blocks would.
    void waitForStreaming();

    static juce::MidiBuffer midi(std::initializer_list<juce::MidiMessage> messages);

    const int blockSize;
    const double hostRate;
    const bool realtime;
    fixtures::TempFolder folder;

private:
    // Every rig starts with an empty plug-in folder: an earlier rig in the same test process may
    // have left a midi.map, or points stored in data.xml for a track file of the same name. Both
    // are constructed before the player, which reads them.
    const bool pluginFolderCleared = sandbox::resetPluginFolder();

protected:
    virtual ReelboxEngine& player() = 0;
    virtual void renderInto(juce::AudioBuffer<float>& block, const juce::MidiBuffer& midi) = 0;

public:
    juce::AudioBuffer<float> buffer;
    // The host's transport handed to each block (followed while HOST is on); none by default.
    juce::AudioPlayHead* playHead = nullptr;
};

// The engine alone, as the processor drives it. Non-real-time by default, as a bounce runs: never
// prepared, and every block may wait for the loader. A real-time rig is prepared, as a host prepares
// the plug-in, and renders under the real-time rules.
class EngineRig : public PlayerRig
{
public:
    explicit EngineRig(int blockSize, double hostRate = fileRate, bool realtime = false);

    // What each block tells the engine about the host, for a test that renders a buffer of its own.
    ReelboxEngine::HostBlock hostBlock() const { return {(float)hostRate, realtime, playHead, preview}; }

    // The preview output each block renders into (two channels of blockSize), or none.
    juce::AudioBuffer<float>* preview = nullptr;

    ReelboxEngine engine;

protected:
    ReelboxEngine& player() override { return engine; }
    void renderInto(juce::AudioBuffer<float>& block, const juce::MidiBuffer& midi) override;
};

// Whether timeline[from .. from + count) plays one track's file samples in order from firstIndex.
bool isRun(const std::vector<PlayerRig::Heard>& timeline, size_t from, size_t count, int track,
           juce::int64 firstIndex);
