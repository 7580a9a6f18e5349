#include "common/StateChunk.h"
#include "plugin/ReelboxProcessor.h"

#include <gtest/gtest.h>

namespace
{
juce::MemoryBlock chunkWithText(const juce::String& text)
{
    return StateChunk::wrap(text);
}

// What a damaged or hostile project may hold: the restored values stay usable.
TEST(StateChunkBounds, RestoredValuesStayUsable)
{
    struct Case
    {
        const char* attributes;
        int width, height;
        float gain, delay;
    };
    const Case cases[] = {
        {"uiWidth=\"1500\" uiHeight=\"300\" gain=\"0.25\" delay=\"3\"", 1500, 300, 0.25f, 3.0f},
        {"uiWidth=\"-5\" uiHeight=\"-2147483648\"", 0, 0, 1.0f, 0.5f},
        {"uiWidth=\"2000000000\" uiHeight=\"99999999999\"", 16384, 16384, 1.0f, 0.5f},
        // Beyond a float's range: read as no number (0), not as an infinity the engine never reaches.
        {"gain=\"1e39\" delay=\"-1e300\"", 800, 500, 0.0f, 0.0f},
        {"delay=\"1e4294967297\"", 800, 500, 1.0f, 0.0f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        ReelboxProcessor processor;
        const auto chunk = chunkWithText(juce::String("<MYPLUGINSETTINGS ") + c.attributes + "/>");
        processor.setStateInformation(chunk.getData(), (int)chunk.getSize());

        EXPECT_EQ(processor.uiWidth, c.width);
        EXPECT_EQ(processor.uiHeight, c.height);
        EXPECT_EQ(processor.getParameterValue(ReelboxProcessor::gainParameterIndex), c.gain);
        EXPECT_EQ(processor.getParameterValue(ReelboxProcessor::delayParameterIndex), c.delay);
    }
}
} // namespace
