/*
 * Appends damaged marker chunks to a freshly written 4096-frame track, sometimes cutting bytes off
 * the file's end. It then adds the file to the playlist and checks the entry's markers and length.
 * Finally it plays the track to check that every sample is heard once, in order, followed by
 * silence.
 */
#include "support/EngineRig.h"
#include "support/MarkerChunks.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{
// Builds a LIST chunk holding one labl entry that declares a size of 5000 bytes, while only a cue
// id of 1 and three name bytes follow.
juce::MemoryBlock labelEntryPastItsList()
{
    juce::MemoryOutputStream body;
    body.write("adtl", 4);
    body.write("labl", 4);
    body.writeInt(5000);
    body.writeInt(1);
    body.write("cut", 3);
    return fixtures::chunk("LIST", body.getMemoryBlock());
}
} // namespace

// A file whose marker chunks are damaged plays every one of its samples, as it would without them,
// and its entry keeps the markers that are whole.
TEST(FileMarkerPlayback, DamagedMarkerChunksLeaveEverySamplePlaying)
{
    constexpr juce::int64 numFrames = 4096;
    struct Case
    {
        const char* what;
        juce::MemoryBlock chunks;
        // Bytes cut off the file's end after the chunks were added.
        size_t cut;
        FileMarkers expected;
    };
    const auto points = fixtures::cuePointsAt({1000, 3000});
    // In the cut case, ten bytes off the end reach the third point, at 4000, so only the first two
    // survive. In the odd-sized case, 5000 lies past the last frame and is dropped, while a point
    // at exactly 4096 is kept.
    const Case cases[] = {
        {"whole markers",
         fixtures::join({fixtures::cueChunk(points), fixtures::labelList({{1, "a"}, {2, "b"}})}),
         0,
         {{1000, "a"}, {3000, "b"}}},
        {"a count of 2^31", fixtures::cueChunk(points, 0x80000000LL), 0, {{1000, ""}, {3000, ""}}},
        {"a cue chunk cut off by the file's end",
         fixtures::cueChunk(fixtures::cuePointsAt({1000, 3000, 4000})),
         10,
         {{1000, ""}, {3000, ""}}},
        {"a name past its list's end",
         fixtures::join({fixtures::cueChunk(points), labelEntryPastItsList()}),
         0,
         {{1000, ""}, {3000, ""}}},
        {"an odd-sized chunk, then markers past the end and at it",
         fixtures::join({fixtures::chunk("odd ", fixtures::bytesOf("abc")),
                         fixtures::cueChunk(fixtures::cuePointsAt({5000, (juce::uint32)numFrames}))}),
         0,
         {{numFrames, ""}}},
        {"a cue chunk too small for its count", fixtures::chunk("cue ", fixtures::bytesOf("x")), 0, {}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EngineRig rig(512);
        rig.useHardCuts();
        const auto file = rig.trackFile(0);
        ASSERT_TRUE(rig.writeTrack(0, numFrames));
        ASSERT_TRUE(fixtures::appendChunks(file, c.chunks));
        if (c.cut > 0)
        {
            juce::MemoryBlock bytes;
            ASSERT_TRUE(file.loadFileAsData(bytes));
            ASSERT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize() - c.cut));
        }

        rig.engine.getPlaylist().addFile(file);
        const auto* entry = rig.engine.getPlaylist().get(0);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->getFileMarkers(), c.expected);
        // The damaged chunks must not change the sample count: 4096 frames at the file rate.
        EXPECT_NEAR(entry->getLength(), numFrames / EngineRig::fileRate, 1.0e-6);

        rig.render();
        rig.engine.togglePlay();
        // Ten blocks of 512 give 5120 frames, leaving 1024 after the track's end.
        const auto timeline = rig.renderBlocks(10);
        // Track 0 from frame 0 for all 4096 frames: the markers neither delay the start nor end it
        // early.
        EXPECT_TRUE(isRun(timeline, 0, (size_t)numFrames, 0, 0));
        for (size_t i = (size_t)numFrames; i < timeline.size(); ++i)
            ASSERT_TRUE(timeline[i].isSilence()) << i;
    }
}
