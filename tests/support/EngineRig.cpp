#include "support/EngineRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Each track's samples lie in a band of 0.25; inside it the file sample index is counted in steps
// of 2^-21, for files of up to 2^19 samples. The files hold 32-bit floats, so every value is exact.
constexpr double trackBand = 0.25;
constexpr double indexStep = 1.0 / (1 << 21);
} // namespace

EngineRig::EngineRig(int samplesPerBlock, double hostRate, bool realtime)
    : blockSize(samplesPerBlock)
    , buffer(2, samplesPerBlock)
{
    processor.setNonRealtime(!realtime);
    processor.setRateAndBufferSizeDetails(hostRate, samplesPerBlock);
    if (realtime)
        processor.prepareToPlay(hostRate, samplesPerBlock);
}

float EngineRig::encode(int track, juce::int64 index)
{
    return (float)(trackBand * track + (double)(index + 1) * indexStep);
}

EngineRig::Heard EngineRig::decode(float sample)
{
    if (sample == 0.0f)
        return {};
    const auto track = (int)std::floor(sample / trackBand);
    const auto index = (juce::int64)std::llround((sample - trackBand * track) / indexStep) - 1;
    return {track, index};
}

juce::File EngineRig::trackFile(int track) const
{
    return folder.file("track" + juce::String(track) + ".wav");
}

bool EngineRig::writeTrack(int track, juce::int64 numSamples) const
{
    return fixtures::writeAudioFile(
        trackFile(track), fileRate, 2, numSamples,
        [track](int channel, juce::int64 index)
        { return (channel == 0 ? 1.0f : -1.0f) * encode(track, index); },
        32);
}

PlaylistEntry& EngineRig::addTrack(int track, juce::int64 numSamples)
{
    EXPECT_TRUE(writeTrack(track, numSamples));
    const auto before = processor.getNumEntries();
    processor.addFile(trackFile(track));
    EXPECT_EQ(processor.getNumEntries(), before + 1);
    return *processor.getEntry(processor.getNumEntries() - 1);
}

const juce::AudioBuffer<float>& EngineRig::render(const juce::MidiBuffer& midi)
{
    buffer.setSize(2, blockSize, false, false, true);
    buffer.clear(1, 0, blockSize);
    for (int i = 0; i < blockSize; ++i)
        buffer.setSample(0, i, 0.9f - 0.001f * (float)(i % 7));

    auto midiCopy = midi;
    processor.processBlock(buffer, midiCopy);
    return buffer;
}

std::vector<EngineRig::Heard> EngineRig::renderHeard(const juce::MidiBuffer& midi)
{
    render(midi);
    std::vector<Heard> heard;
    heard.reserve((size_t)blockSize);
    int mismatches = 0;
    for (int i = 0; i < blockSize; ++i)
    {
        const auto left = buffer.getSample(0, i);
        if (buffer.getSample(1, i) != -left)
            ++mismatches;
        heard.push_back(decode(left));
    }
    EXPECT_EQ(mismatches, 0) << "the right channel must carry the file's right channel";
    return heard;
}

std::vector<EngineRig::Heard> EngineRig::renderBlocks(int numBlocks)
{
    std::vector<Heard> timeline;
    for (int b = 0; b < numBlocks; ++b)
    {
        const auto heard = renderHeard();
        timeline.insert(timeline.end(), heard.begin(), heard.end());
    }
    return timeline;
}

juce::int64 EngineRig::readPosition() const
{
    const auto* entry = processor.getCurrentEntry();
    if (entry == nullptr || entry->getSource() == nullptr)
        return -1;
    return entry->getSource()->getNextReadPosition();
}

void EngineRig::waitForStreaming()
{
    EXPECT_TRUE(processor.getEngine().waitForStreaming()) << "the track loader did not settle";
}

juce::MidiBuffer EngineRig::midi(std::initializer_list<juce::MidiMessage> messages)
{
    juce::MidiBuffer result;
    int position = 0;
    for (const auto& message : messages)
        result.addEvent(message, position++);
    return result;
}

bool isRun(const std::vector<EngineRig::Heard>& timeline, size_t from, size_t count, int track,
           juce::int64 firstIndex)
{
    if (from + count > timeline.size())
        return false;
    for (size_t i = 0; i < count; ++i)
        if (!(timeline[from + i] == EngineRig::Heard{track, firstIndex + (juce::int64)i}))
            return false;
    return true;
}
