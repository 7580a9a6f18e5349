/*
 * Tests the processor's saved-state chunk: its exact bytes, a round trip between two processors,
 * and how restoring treats odd XML, short or foreign chunks and projects saved before the chunk
 * held a playlist. Chunks come either from a processor's own getStateInformation or from
 * chunkWithText, which builds the header by hand so a test can pick the magic or damage the
 * length. restore feeds any block back through setStateInformation.
 */
#include "common/StateChunk.h"
#include "plugin/ReelboxProcessor.h"

#include <gtest/gtest.h>

namespace
{
juce::MemoryBlock chunkOf(ReelboxProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return block;
}

// Copies the magic and the UTF-8 byte count as raw 4-byte host-order values, then the text and one
// zero byte that the length does not count; for "<A/>" that is length 4 in a 13-byte block.
juce::MemoryBlock chunkWithText(const juce::String& xmlText, juce::uint32 magic = StateChunk::magic)
{
    juce::MemoryBlock block;
    const auto numBytes = (juce::uint32)xmlText.getNumBytesAsUTF8();
    block.append(&magic, 4);
    block.append(&numBytes, 4);
    block.append(xmlText.toRawUTF8(), numBytes);
    const char zero = 0;
    block.append(&zero, 1);
    return block;
}

void restore(ReelboxProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation(block.getData(), (int)block.getSize());
}
} // namespace

TEST(StateChunk, HasTheExactByteLayout)
{
    ReelboxProcessor processor;
    processor.setParameterValue(ReelboxProcessor::gainParameterIndex, 0.3f);
    const auto block = chunkOf(processor);
    const auto* bytes = static_cast<const juce::uint8*>(block.getData());

    // The gain of 0.3f is written as the float's full decimal value, not as "0.3", and the default
    // size and an empty playlist element come with it.
    const juce::String expectedXml =
        "<MYPLUGINSETTINGS uiWidth=\"800\" uiHeight=\"500\" gain=\"0.30000001192092895508\" delay=\"0.5\">"
        "<playlist current=\"-1\" volume=\"1\" looping=\"0\" quality=\"high\" followHost=\"0\"/>"
        "</MYPLUGINSETTINGS>";
    // 8 header bytes plus the text plus the trailing zero; length() counts characters, which match
    // UTF-8 bytes only because this XML is ASCII.
    ASSERT_EQ(block.getSize(), (size_t)(8 + expectedXml.length() + 1));
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes), 0x21324356u);
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes + 4), (juce::uint32)expectedXml.length());
    EXPECT_EQ(juce::String::fromUTF8((const char*)bytes + 8, expectedXml.length()), expectedXml);
    EXPECT_EQ(bytes[block.getSize() - 1], 0);
}

TEST(StateChunk, RoundTripsSizeAndParameters)
{
    ReelboxProcessor source;
    source.uiWidth = 1000;
    source.uiHeight = 450;
    source.setParameterValue(ReelboxProcessor::gainParameterIndex, 0.25f);
    source.setParameterValue(ReelboxProcessor::delayParameterIndex, 0.75f);

    ReelboxProcessor target;
    restore(target, chunkOf(source));
    EXPECT_EQ(target.uiWidth, 1000);
    EXPECT_EQ(target.uiHeight, 450);
    // Index 0 is read back as the gain set above and index 1 as the delay.
    EXPECT_FLOAT_EQ(target.getParameterValue(0), 0.25f);
    EXPECT_FLOAT_EQ(target.getParameterValue(1), 0.75f);
}

TEST(StateChunk, RestoreRules)
{
    struct Case
    {
        const char* name;
        juce::String xml;
        int width;
        float gain;
        float delay;
    };
    // The processor starts each case at width 640, gain 0.5, delay 0.5.
    const Case cases[] = {
        {"tag in another case", "<mypluginsettings uiWidth=\"900\" gain=\"0.25\"/>", 900, 0.25f, 0.5f},
        {"missing attributes keep values", "<MYPLUGINSETTINGS/>", 640, 0.5f, 0.5f},
        {"text that is no number gives 0", "<MYPLUGINSETTINGS gain=\"abc\" uiWidth=\"wide\"/>", 0, 0.0f,
         0.5f},
        {"values above 1 are kept", "<MYPLUGINSETTINGS delay=\"3\"/>", 640, 0.5f, 3.0f},
        {"not finite reads as 0", "<MYPLUGINSETTINGS gain=\"nan\" delay=\"inf\"/>", 640, 0.0f, 0.0f},
        {"another root tag is ignored", "<OTHER uiWidth=\"900\" gain=\"0.1\"/>", 640, 0.5f, 0.5f},
        {"text that is no XML is ignored", "uiWidth=900 gain=0.1", 640, 0.5f, 0.5f},
    };

    for (const auto& c : cases)
    {
        // A fresh processor for each case, so one case's restore cannot change the values the next
        // one starts from.
        ReelboxProcessor processor;
        processor.uiWidth = 640;
        processor.setParameterValue(0, 0.5f);
        restore(processor, chunkWithText(c.xml));
        EXPECT_EQ(processor.uiWidth, c.width) << c.name;
        EXPECT_FLOAT_EQ(processor.getParameterValue(0), c.gain) << c.name;
        EXPECT_FLOAT_EQ(processor.getParameterValue(1), c.delay) << c.name;
    }
}

TEST(StateChunk, ShortOrForeignChunksChangeNothing)
{
    ReelboxProcessor processor;
    processor.uiWidth = 640;

    auto valid = chunkWithText("<MYPLUGINSETTINGS uiWidth=\"900\"/>");
    auto wrongMagic = chunkWithText("<MYPLUGINSETTINGS uiWidth=\"900\"/>", 0x12345678);
    // Only the magic and length fields, with no text behind them, so the chunk is too short to
    // restore.
    juce::MemoryBlock eightBytes(valid.getData(), 8);

    restore(processor, eightBytes);
    restore(processor, wrongMagic);
    processor.setStateInformation(nullptr, 0);
    EXPECT_EQ(processor.uiWidth, 640);

    // A length field larger than the chunk reads only what is there.
    auto* bytes = static_cast<juce::uint8*>(valid.getData());
    // Raising one byte of the length field makes it claim more than the block holds; the
    // expectation below shows the width in the text that is there is still read.
    bytes[4] = 0xff;
    restore(processor, valid);
    EXPECT_EQ(processor.uiWidth, 900);
}

TEST(StateChunk, RestoredProjectStartsStoppedWithUnityGain)
{
    // A project saved before the chunk held the playlist and VOL.
    ReelboxProcessor restored;
    // Values other than the defaults, so the checks below show that restoring resets them rather
    // than leaving them as they were.
    restored.outputGain = 2.0f;
    restored.stopped = false;
    restore(restored,
            chunkWithText("<MYPLUGINSETTINGS uiWidth=\"800\" uiHeight=\"500\" gain=\"1\" delay=\"0.5\"/>"));
    EXPECT_TRUE(restored.stopped.load());
    EXPECT_FLOAT_EQ(restored.outputGain.load(), 1.0f);
    // Asserted first so that the entry count is read only after the engine has finished restoring;
    // the chunk has no playlist element, so no entries come back.
    ASSERT_TRUE(restored.getEngine().waitForRestore());
    EXPECT_EQ(restored.getNumEntries(), 0);
}
