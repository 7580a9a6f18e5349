#include "common/StateChunk.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

// The Python tools that write projects (host checks, fuzz seeds) frame chunks with their own copy of
// the frame, tests/support/state_chunk.py: it must write the bytes the plug-in writes.
TEST(StateChunk, ThePythonToolsFrameChunksByteForByteAsThePlugIn)
{
    fixtures::TempFolder folder;
    const auto written = folder.file("chunk.bin");
    const auto xml =
        juce::String::fromUTF8("<MYPLUGINSETTINGS a=\"\xc3\xa9t\xc3\xa9\"><playlist/></MYPLUGINSETTINGS>");
    const juce::String script = "import sys; sys.path.insert(0, '" REELBOX_SOURCE_DIR "/tests/support'); "
                                "from state_chunk import state_chunk; "
                                "open(sys.argv[2], 'wb').write(state_chunk(sys.argv[1]))";
    juce::ChildProcess python;
    ASSERT_TRUE(python.start(juce::StringArray{"python3", "-c", script, xml, written.getFullPathName()}, 0));
    ASSERT_TRUE(python.waitForProcessToFinish(20000));
    ASSERT_EQ(python.getExitCode(), 0u);

    juce::MemoryBlock bytes;
    ASSERT_TRUE(written.loadFileAsData(bytes));
    EXPECT_EQ(bytes, StateChunk::wrap(xml));
}
