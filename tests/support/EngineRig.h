#pragma once

#include "plugin/ReelboxProcessor.h"
#include "support/AudioFixtures.h"
#include "support/PluginSandbox.h"

#include <initializer_list>
#include <vector>

// A processor driven block by block through processBlock, with tracks written as WAV files whose
// samples say which track and which file sample they are, so that a test can tell exactly what the
// host hears. Non-real-time by default, as a bounce would run it; a real-time rig is prepared as a
// host prepares the plug-in, so that the engine applies its real-time rules.
class EngineRig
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

    explicit EngineRig(int blockSize, double hostRate = fileRate, bool realtime = false);

    // The left channel's sample for a track's file sample; the right channel carries its negation.
    static float encode(int track, juce::int64 index);
    static Heard decode(float sample);

    juce::File trackFile(int track) const;
    bool writeTrack(int track, juce::int64 numSamples) const;
    // Writes the track's file and appends it to the playlist.
    PlaylistEntry& addTrack(int track, juce::int64 numSamples);

    // One block through processBlock. Channel 0 enters with an input signal that must never be heard.
    const juce::AudioBuffer<float>& render(const juce::MidiBuffer& midi = {});
    // One block, decoded from the left channel; reports a failure when the right channel does not
    // carry the left one negated.
    std::vector<Heard> renderHeard(const juce::MidiBuffer& midi = {});
    // Several blocks, decoded and joined.
    std::vector<Heard> renderBlocks(int numBlocks);

    // The transport cuts hard instead of ramping (as before the ramps), so that every sample around
    // a jump, a seam or a pause decodes to the file sample it plays.
    void useHardCuts() { processor.getEngine().setSeamRampSeconds(0.0f); }

    // The current entry's source read position in file samples, or -1 when none is open.
    juce::int64 readPosition() const;

    // Real-time rigs: lets the track loader catch up, as the time between two host blocks would.
    void waitForStreaming();

    static juce::MidiBuffer midi(std::initializer_list<juce::MidiMessage> messages);

    const int blockSize;
    fixtures::TempFolder folder;

private:
    // Every rig starts with an empty plug-in folder: an earlier rig in the same test process may
    // have left a midi.map, or points stored in data.xml for a track file of the same name.
    const bool pluginFolderCleared = sandbox::resetPluginFolder();

public:
    ReelboxProcessor processor;
    juce::AudioBuffer<float> buffer;
};

// Whether timeline[from .. from + count) plays one track's file samples in order from firstIndex.
bool isRun(const std::vector<EngineRig::Heard>& timeline, size_t from, size_t count, int track,
           juce::int64 firstIndex);
