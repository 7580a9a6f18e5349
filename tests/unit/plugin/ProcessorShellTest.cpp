#include "common/PluginFolder.h"
#include "plugin/ReelboxProcessor.h"
#include "support/ProcessorRig.h"

#include <gtest/gtest.h>

TEST(ProcessorIdentity, ReportsWhatTheHostSees)
{
    ReelboxProcessor processor;
    EXPECT_EQ(processor.getName(), "Reelbox");
    EXPECT_TRUE(processor.acceptsMidi());
    EXPECT_TRUE(processor.producesMidi());
    EXPECT_FALSE(processor.silenceInProducesSilenceOut());
    EXPECT_DOUBLE_EQ(processor.getTailLengthSeconds(), 0.0);
    // No editor factory is installed in an engine-only program.
    EXPECT_FALSE(processor.hasEditor());
    EXPECT_EQ(processor.createEditor(), nullptr);
    EXPECT_EQ(processor.getTotalNumInputChannels(), 1);
    // The main output and the preview output.
    EXPECT_EQ(processor.getMainBusNumOutputChannels(), 2);
    EXPECT_EQ(processor.getTotalNumOutputChannels(), 4);
    EXPECT_EQ(processor.getNumPrograms(), 1);
    EXPECT_EQ(processor.getCurrentProgram(), 0);
    EXPECT_EQ(processor.getProgramName(0), "Default");
    EXPECT_EQ(processor.getProgramName(5), "Default");
}

// The standalone needs no input (it would open an input device and show JUCE's "input is muted"
// banner for it); every plug-in format keeps the mono input bus hosts have always seen. The sound
// is the same either way.
TEST(ProcessorIdentity, TheStandaloneHasNoInputAndPlaysTheSame)
{
    struct Case
    {
        juce::AudioProcessor::WrapperType type;
        int inputs;
    };
    for (const auto& c :
         {Case{juce::AudioProcessor::wrapperType_Standalone, 0},
          Case{juce::AudioProcessor::wrapperType_VST3, 1}, Case{juce::AudioProcessor::wrapperType_LV2, 1},
          Case{juce::AudioProcessor::wrapperType_Undefined, 1}})
    {
        SCOPED_TRACE((int)c.type);
        juce::AudioProcessor::setTypeOfNextNewPlugin(c.type);
        ReelboxProcessor processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
        EXPECT_EQ(processor.getMainBusNumInputChannels(), c.inputs);
        EXPECT_EQ(processor.getTotalNumInputChannels(), c.inputs);
        EXPECT_EQ(processor.getMainBusNumOutputChannels(), 2);

        fixtures::TempFolder folder;
        const auto file = folder.file("one.wav");
        ASSERT_TRUE(fixtures::writeAudioFile(file, 44100.0, 2, 4096, fixtures::constant(0.25f), 24));
        processor.addFile(file);
        processor.setRateAndBufferSizeDetails(44100.0, 512);
        juce::AudioBuffer<float> buffer(2, 512);
        juce::MidiBuffer midi;
        processor.processBlock(buffer, midi);
        processor.getEngine().togglePlay();
        buffer.clear();
        processor.processBlock(buffer, midi);
        EXPECT_NEAR(buffer.getSample(0, 100), 0.25f, 1.0e-4f);
        EXPECT_NEAR(buffer.getSample(1, 100), 0.25f, 1.0e-4f);
    }
}

TEST(ProcessorParameters, FollowTheIndexRules)
{
    ReelboxProcessor processor;
    EXPECT_EQ(processor.getParameters().size(), 2);
    EXPECT_EQ(processor.getParameterNameText(0), "gain");
    EXPECT_EQ(processor.getParameterNameText(1), "delay");
    EXPECT_EQ(processor.getParameterNameText(2), "");
    EXPECT_FLOAT_EQ(processor.getParameterValue(0), 1.0f);
    EXPECT_FLOAT_EQ(processor.getParameterValue(1), 0.5f);
    EXPECT_FLOAT_EQ(processor.getParameterValue(2), 0.0f);
    EXPECT_EQ(processor.getParameterValueText(1), "0.50");
    EXPECT_EQ(processor.getParameterValueText(2), "0.00");

    // No clamping, and unknown indices are ignored.
    processor.setParameterValue(1, 3.0f);
    processor.setParameterValue(7, 0.9f);
    EXPECT_FLOAT_EQ(processor.getParameterValue(1), 3.0f);
    EXPECT_EQ(processor.getParameterValueText(1), "3.00");

    // The host sees the same objects, with the same text.
    auto* delayParameter = processor.getParameters()[1];
    EXPECT_EQ(delayParameter->getName(100), "delay");
    EXPECT_EQ(delayParameter->getText(0.5f, 100), "0.50");
    EXPECT_TRUE(delayParameter->isAutomatable());
}

// The host's gain parameter is shown and stored, but the sound is the file's own at any value:
// every output sample must decode to the next sample of the track (the rig's encoding is exact,
// so any scaling breaks it), and the engine's own output gain stays at 1.
TEST(ProcessorParameters, HostGainNeverChangesTheSound)
{
    for (const float hostGain : {0.1f, 0.0f, 1.0f})
    {
        SCOPED_TRACE(hostGain);
        ProcessorRig rig(256);
        rig.addTrack(0, 44100);
        rig.processor.setParameterValue(ReelboxProcessor::gainParameterIndex, hostGain);
        ASSERT_FLOAT_EQ(rig.processor.getParameterValue(ReelboxProcessor::gainParameterIndex), hostGain);
        rig.processor.getEngine().togglePlay();

        const auto timeline = rig.renderBlocks(4);
        EXPECT_TRUE(isRun(timeline, 0, timeline.size(), 0, 0));
        EXPECT_EQ(rig.buffer.getSample(0, 255), PlayerRig::encode(0, 4 * 256 - 1));
        EXPECT_FLOAT_EQ(rig.processor.outputGain.load(), 1.0f);
    }
}

TEST(SettingsStoreFile, IsCreatedOnFirstRunAndWrittenAtDestruction)
{
    const auto dataFile = PluginFolder::getSettingsStoreFile();
    ASSERT_TRUE(dataFile.getFullPathName().startsWith(juce::SystemStats::getEnvironmentVariable("HOME", "?")))
        << "tests must run in a sandbox";
    // Another test in the same process may have left a store behind: this one starts from nothing.
    dataFile.getParentDirectory().deleteRecursively();
    ASSERT_FALSE(dataFile.exists());
    EXPECT_TRUE(dataFile.getFullPathName().endsWith("/ZelvarLabs/Reelbox/data.xml"));
    {
        ReelboxProcessor processor;
        EXPECT_TRUE(dataFile.existsAsFile());
        EXPECT_EQ(dataFile.getSize(), 0);
    }
    const auto xml = juce::XmlDocument::parse(dataFile);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "data");
    EXPECT_EQ(xml->getNumChildElements(), 0);
}
