// The preview output as hosts see it: a second stereo bus that a host may leave off (the plug-in
// then plays exactly as with one bus), channels 3-4 of the process buffer when it is on, a
// four-channel main bus in the standalone, and its volume kept with the project.
#include "common/FrameIndex.h"
#include "common/StateChunk.h"
#include "plugin/OutputBuses.h"
#include "plugin/ReelboxProcessor.h"
#include "support/AudioFixtures.h"
#include "support/EngineRig.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using Set = juce::AudioChannelSet;

juce::AudioProcessor::BusesLayout layout(Set input, Set main, Set preview)
{
    juce::AudioProcessor::BusesLayout result;
    result.inputBuses.add(input);
    result.outputBuses.add(main);
    result.outputBuses.add(preview);
    return result;
}

constexpr int blockSize = 256;

// A processor playing the first of two tracks, with a preview of the second from 0.5 s.
struct PreviewSession
{
    explicit PreviewSession(bool previewBusOn)
    {
        for (int track : {1, 2})
        {
            const auto file = folder.file("track" + juce::String(track) + ".wav");
            EXPECT_TRUE(fixtures::writeAudioFile(
                file, 44100.0, 2, 44100 * 2,
                [track](int channel, juce::int64 index)
                { return (channel == 0 ? 1.0f : -1.0f) * PlayerRig::encode(track, index); },
                32));
            processor.addFile(file);
        }
        if (!previewBusOn)
        {
            EXPECT_TRUE(processor.setBusesLayout(layout(Set::mono(), Set::stereo(), Set::disabled())));
        }
        processor.setRateAndBufferSizeDetails(44100.0, blockSize);
        processor.getEngine().togglePlay();
    }

    // As many channels as the host passes: the processor's, or the standalone player's device's.
    juce::AudioBuffer<float>& render(int channels = 0)
    {
        buffer.setSize(channels > 0 ? channels : processor.getTotalNumOutputChannels(), blockSize, false,
                       false, true);
        buffer.clear();
        juce::MidiBuffer midi;
        processor.processBlock(buffer, midi);
        return buffer;
    }

    fixtures::TempFolder folder;
    ReelboxProcessor processor;
    juce::AudioBuffer<float> buffer;
};
} // namespace

TEST(PreviewBus, LayoutsTheHostsMayAskFor)
{
    struct Case
    {
        const char* name;
        juce::AudioProcessor::BusesLayout layout;
        bool standalone;
        bool supported;
        int previewChannel;
    };
    const Case cases[] = {
        {"both stereo", layout(Set::mono(), Set::stereo(), Set::stereo()), false, true, 2},
        {"no input, both stereo", layout(Set::disabled(), Set::stereo(), Set::stereo()), false, true, 2},
        {"preview off", layout(Set::mono(), Set::stereo(), Set::disabled()), false, true, -1},
        {"mono preview", layout(Set::mono(), Set::stereo(), Set::mono()), false, false, -1},
        {"mono main", layout(Set::mono(), Set::mono(), Set::stereo()), false, false, -1},
        {"stereo input", layout(Set::stereo(), Set::stereo(), Set::stereo()), false, false, 2},
        {"four-channel main in a plug-in", layout(Set::mono(), Set::quadraphonic(), Set::disabled()), false,
         false, 2},
        {"four-channel main in the standalone", layout(Set::disabled(), Set::quadraphonic(), Set::disabled()),
         true, true, 2},
        {"discrete four in the standalone",
         layout(Set::disabled(), Set::discreteChannels(4), Set::disabled()), true, true, 2},
        {"two-channel device in the standalone", layout(Set::disabled(), Set::stereo(), Set::disabled()),
         true, true, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OutputBuses::isSupported(c.layout, c.standalone), c.supported);
        if (c.supported)
        {
            EXPECT_EQ(OutputBuses::previewChannel(c.layout), c.previewChannel);
        }
    }
}

// With the bus on, the preview lands on channels 3-4 and nowhere else; with the bus off the main
// output is the same, sample for sample, and the engine says no preview output is there.
TEST(PreviewBus, ThePreviewIsOnChannelsThreeAndFourAndTheMainOutputIsTheSameWithout)
{
    PreviewSession on(true);
    PreviewSession off(false);
    ASSERT_EQ(on.processor.getTotalNumOutputChannels(), 4);
    ASSERT_EQ(off.processor.getTotalNumOutputChannels(), 2);
    for (auto* session : {&on, &off})
    {
        session->render();
        auto& engine = session->processor.getEngine();
        engine.startPreview(*engine.getPlaylist().get(1), 0.5f);
    }

    const auto first = FrameIndex::fromSeconds(0.5f, 44100.0f, 88200);
    for (int block = 1; block <= 4; ++block)
    {
        const auto& withPreview = on.render();
        const auto& without = off.render();
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ(std::memcmp(withPreview.getReadPointer(channel), without.getReadPointer(channel),
                                  sizeof(float) * blockSize),
                      0)
                << "main channel " << channel;
        EXPECT_EQ(PlayerRig::decode(withPreview.getSample(0, 0)).track, 1);
        EXPECT_EQ(PlayerRig::decode(withPreview.getSample(2, 0)),
                  (PlayerRig::Heard{2, first + (block - 1) * blockSize}));
        EXPECT_EQ(withPreview.getSample(3, 7), -withPreview.getSample(2, 7));
    }
    EXPECT_TRUE(on.processor.getEngine().getPreview().outputConnected.load());
    EXPECT_FALSE(off.processor.getEngine().getPreview().outputConnected.load());
    EXPECT_FALSE(off.processor.getEngine().getPreview().playing.load());
}

// JUCE's standalone player turns every bus but the main one off and passes as many channels as the
// device has: four outputs carry the preview on 3-4, two carry none.
TEST(PreviewBus, TheStandaloneUsesTheDevicesOutputsThreeAndFour)
{
    for (const int deviceOutputs : {4, 2})
    {
        SCOPED_TRACE(deviceOutputs);
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Standalone);
        PreviewSession session(true);
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
        // What juce::AudioProcessorPlayer does with a device of that many outputs and no input.
        session.processor.setPlayConfigDetails(0, deviceOutputs, 44100.0, blockSize);
        ASSERT_EQ(session.processor.getChannelLayoutOfBus(false, 1), Set::disabled());

        session.render(deviceOutputs);
        auto& engine = session.processor.getEngine();
        engine.startPreview(*engine.getPlaylist().get(1), 0.0f);
        const auto& heard = session.render(deviceOutputs);
        EXPECT_EQ(PlayerRig::decode(heard.getSample(0, 0)).track, 1);
        EXPECT_EQ(engine.getPreview().outputConnected.load(), deviceOutputs == 4);
        if (deviceOutputs == 4)
        {
            EXPECT_EQ(PlayerRig::decode(heard.getSample(2, 0)), (PlayerRig::Heard{2, 0}));
        }
    }
}

TEST(PreviewBus, ThePreviewVolumeTravelsWithTheProjectAndTheDefaultWritesNothing)
{
    juce::MemoryBlock chunk;
    {
        ReelboxProcessor processor;
        processor.getStateInformation(chunk);
        EXPECT_FALSE(StateChunk::textOf(chunk).contains("previewVolume"));
        processor.getEngine().getPreview().gain = 0.5f;
        processor.getStateInformation(chunk);
        EXPECT_TRUE(StateChunk::textOf(chunk).contains("previewVolume=\"0.5\"")) << StateChunk::textOf(chunk);
    }
    ReelboxProcessor reopened;
    reopened.setStateInformation(chunk.getData(), (int)chunk.getSize());
    EXPECT_EQ(reopened.getEngine().getPreview().gain.load(), 0.5f);

    // A chunk without it (every older project) and unusable values read as 0 dB or the nearest gain.
    struct Case
    {
        const char* attribute;
        float gain;
    };
    for (const auto& c :
         {Case{"", 1.0f}, Case{" previewVolume=\"nan\"", 1.0f}, Case{" previewVolume=\"-2\"", 0.0f},
          Case{" previewVolume=\"1e9\"", 3.0f}, Case{" previewVolume=\"loud\"", 1.0f}})
    {
        SCOPED_TRACE(c.attribute);
        reopened.getEngine().getPreview().gain = 0.25f;
        const auto xml = juce::String("<") + StateChunk::tagName + "><playlist" + c.attribute + "/></" +
                         StateChunk::tagName + ">";
        const auto framed = StateChunk::wrap(xml);
        reopened.setStateInformation(framed.getData(), (int)framed.getSize());
        EXPECT_EQ(reopened.getEngine().getPreview().gain.load(), c.gain);
    }
}
