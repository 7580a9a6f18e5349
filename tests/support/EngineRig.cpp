/*
 * Drives a player one block at a time and decodes what it outputs. encode packs a track number and
 * a file sample index into one float, and decode undoes it. render fills the buffer with a decoy
 * input before handing it to the subclass through renderInto. renderHeard and renderBlocks turn
 * the output into Heard timelines, which isRun checks. EngineRig renders through its own engine
 * and prepares it only for real-time rigs.
 */
#include "support/EngineRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Each track's samples lie in a band of 0.25; inside it the file sample index is counted in steps
// of 2^-21, for files of up to 2^19 samples. The files hold 32-bit floats, so every value is exact.
constexpr double trackBand = 0.25;
// 2^19 steps of 2^-21 fill exactly one band of 0.25.
constexpr double indexStep = 1.0 / (1 << 21);
} // namespace

PlayerRig::PlayerRig(int samplesPerBlock, double rate, bool realtimeRun)
    : blockSize(samplesPerBlock)
    , hostRate(rate)
    , realtime(realtimeRun)
    , buffer(2, samplesPerBlock)
{
}

EngineRig::EngineRig(int samplesPerBlock, double rate, bool realtimeRun)
    : PlayerRig(samplesPerBlock, rate, realtimeRun)
{
    // What ReelboxProcessor does: it prepares the engine only when a host calls prepareToPlay, and
    // plays by the real-time rules only once prepared and not rendering offline.
    if (realtime)
        engine.prepare(hostRate, samplesPerBlock);
}

void EngineRig::renderInto(juce::AudioBuffer<float>& block, const juce::MidiBuffer& midi)
{
    engine.render(block, midi, hostBlock());
}

float PlayerRig::encode(int track, juce::int64 index)
{
    // The +1 keeps track 0, index 0 off exactly 0.0, which decode reads as silence. Track 1, index
    // 0 gives 0.25 + 2^-21.
    return (float)(trackBand * track + (double)(index + 1) * indexStep);
}

PlayerRig::Heard PlayerRig::decode(float sample)
{
    // Only an exact zero counts as silence; any other value decodes to some track.
    if (sample == 0.0f)
        return {};
    // floor picks the band and llround absorbs any rounding in the division. For 0.25 + 3·2^-21:
    // track 1, then 3 steps, minus 1 gives index 2.
    const auto track = (int)std::floor(sample / trackBand);
    const auto index = (juce::int64)std::llround((sample - trackBand * track) / indexStep) - 1;
    return {track, index};
}

juce::File PlayerRig::trackFile(int track) const
{
    return folder.file("track" + juce::String(track) + ".wav");
}

bool PlayerRig::writeTrack(int track, juce::int64 numSamples) const
{
    // The right channel is the negation, so renderHeard can tell a swapped or mixed channel from a
    // correct one. 32-bit float samples keep every encoded value exact.
    return fixtures::writeAudioFile(
        trackFile(track), fileRate, 2, numSamples,
        [track](int channel, juce::int64 index)
        { return (channel == 0 ? 1.0f : -1.0f) * encode(track, index); },
        32);
}

PlaylistEntry& PlayerRig::addTrack(int track, juce::int64 numSamples)
{
    // EXPECT instead of ASSERT lets the test go on after a failure. The reference returned is the
    // playlist's last entry.
    EXPECT_TRUE(writeTrack(track, numSamples));
    auto& playlist = player().getPlaylist();
    const auto before = playlist.size();
    playlist.addFile(trackFile(track));
    EXPECT_EQ(playlist.size(), before + 1);
    return *playlist.get(playlist.size() - 1);
}

const juce::AudioBuffer<float>& PlayerRig::render(const juce::MidiBuffer& midi)
{
    // Restores the block's shape in case a test resized the buffer, without releasing memory.
    buffer.setSize(2, blockSize, false, false, true);
    buffer.clear(1, 0, blockSize);
    // The decoy input runs from 0.9 down to 0.894 and decodes as track 3, never as silence. A
    // player that passes its input through, or leaves part of the block untouched, therefore shows
    // up as wrong samples.
    for (int i = 0; i < blockSize; ++i)
        buffer.setSample(0, i, 0.9f - 0.001f * (float)(i % 7));

    renderInto(buffer, midi);
    return buffer;
}

std::vector<PlayerRig::Heard> PlayerRig::renderHeard(const juce::MidiBuffer& midi)
{
    render(midi);
    std::vector<Heard> heard;
    heard.reserve((size_t)blockSize);
    int mismatches = 0;
    for (int i = 0; i < blockSize; ++i)
    {
        const auto left = buffer.getSample(0, i);
        // An exact comparison works because the encoded values and their negations are exact
        // floats.
        if (buffer.getSample(1, i) != -left)
            ++mismatches;
        heard.push_back(decode(left));
    }
    EXPECT_EQ(mismatches, 0) << "the right channel must carry the file's right channel";
    return heard;
}

std::vector<PlayerRig::Heard> PlayerRig::renderBlocks(int numBlocks)
{
    std::vector<Heard> timeline;
    for (int b = 0; b < numBlocks; ++b)
    {
        // Each block is checked separately, so a channel mismatch is reported in the block where
        // it happens.
        const auto heard = renderHeard();
        timeline.insert(timeline.end(), heard.begin(), heard.end());
    }
    return timeline;
}

PlaylistEntry* PlayerRig::currentEntry()
{
    const auto& playlist = player().getPlaylist();
    return playlist.get(playlist.getCurrentIndex());
}

juce::int64 PlayerRig::readPosition()
{
    const auto* entry = currentEntry();
    // -1 covers both a current index that points nowhere and an entry with no source attached.
    if (entry == nullptr || entry->getSource() == nullptr)
        return -1;
    return entry->getSource()->getNextReadPosition();
}

void PlayerRig::waitForStreaming()
{
    EXPECT_TRUE(player().waitForStreaming()) << "the track loader did not settle";
}

juce::MidiBuffer PlayerRig::midi(std::initializer_list<juce::MidiMessage> messages)
{
    juce::MidiBuffer result;
    // Each message gets its own sample position (0, 1, 2 and so on), so the engine sees them in
    // the listed order.
    int position = 0;
    for (const auto& message : messages)
        result.addEvent(message, position++);
    return result;
}

bool isRun(const std::vector<PlayerRig::Heard>& timeline, size_t from, size_t count, int track,
           juce::int64 firstIndex)
{
    // A window that runs past the end is false, not an error.
    if (from + count > timeline.size())
        return false;
    for (size_t i = 0; i < count; ++i)
        if (!(timeline[from + i] == PlayerRig::Heard{track, firstIndex + (juce::int64)i}))
            return false;
    return true;
}
