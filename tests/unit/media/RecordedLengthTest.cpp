// A well-formed compressed file's length comes from what the file records, confirmed by decoding its
// last stretch, and is the same number of frames a decode from the start gives; a file whose
// records are missing or wrong is counted by decoding, as before.
#include "engine/PlaylistEntry.h"
#include "media/AudioFileGuard.h"
#include "media/DecodedLengthCache.h"
#include "media/ReelboxFormats.h"
#include "support/AudioFixtures.h"
#include "support/SndfileFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using juce::int64;

// Ten seconds: the confirming decode covers a small part of it.
constexpr int64 numFrames = 441011;

fixtures::SampleGenerator music(double rate)
{
    return fixtures::musicLike(rate, 220.0, 55.0);
}

// A byte of the last frames changed, as a bad sector or a broken copy leaves it: the length must still
// be what a decode gives, whether the records or a count tells it.
void damageNearTheEnd(const juce::File& file)
{
    juce::MemoryBlock bytes;
    ASSERT_TRUE(file.loadFileAsData(bytes));
    ASSERT_GT(bytes.getSize(), (size_t)400);
    auto* data = static_cast<juce::uint8*>(bytes.getData());
    data[bytes.getSize() - 300] ^= 0x5a;
    ASSERT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize()));
}

void cutAt80Percent(const juce::File& file)
{
    juce::MemoryBlock bytes;
    ASSERT_TRUE(file.loadFileAsData(bytes));
    bytes.setSize(bytes.getSize() * 8 / 10);
    ASSERT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize()));
}

TEST(RecordedLength, WellFormedFilesOpenWithoutACountAndOthersAreCountedAsBefore)
{
    using Bitrate = fixtures::Mp3Bitrate;
    const struct
    {
        const char* name;
        double rate;
        Bitrate bitrate;
        bool cut;
        // Whether the length comes from the records (no count that a stop check could cut short).
        bool recorded;
    } cases[] = {
        {"vorbis.ogg", 44100.0, Bitrate::libraryDefault, false, true},
        {"opus.opus", 48000.0, Bitrate::libraryDefault, false, true},
        {"cbr.mp3", 44100.0, Bitrate::constant, false, true},
        {"vbr.mp3", 44100.0, Bitrate::variable, false, true},
        {"mpeg2.mp3", 22050.0, Bitrate::variable, false, true},
        {"lossless.flac", 44100.0, Bitrate::libraryDefault, false, true},
        {"cut lossless.flac", 44100.0, Bitrate::libraryDefault, true, false},
        {"cut vorbis.ogg", 44100.0, Bitrate::libraryDefault, true, false},
        {"cut opus.opus", 48000.0, Bitrate::libraryDefault, true, false},
        {"cut vbr.mp3", 44100.0, Bitrate::variable, true, false},
        {"cut cbr.mp3", 44100.0, Bitrate::constant, true, false},
    };

    fixtures::TempFolder temp;
    juce::AudioFormatManager formats;
    ReelboxFormats::registerAll(formats);
    DecodedLengthCache::shared().clear();
    const StopCheck alwaysStop = [] { return true; };

    // Damage near the end, in every format: the length is a decode's, however it is learned.
    for (const auto* name : {"damaged end.flac", "damaged end.ogg", "damaged end.opus", "damaged end.mp3"})
    {
        SCOPED_TRACE(name);
        const auto file = temp.file(name);
        const auto rate = juce::String(name).endsWith(".opus") ? 48000.0 : 44100.0;
        ASSERT_TRUE(fixtures::writeCompressedFile(file, rate, 2, numFrames, music(rate), Bitrate::variable));
        damageNearTheEnd(file);
        const auto fullDecode = (int64)fixtures::decodeWithSndfile(file).getNumSamples();
        const auto reader = AudioFileGuard::createCheckedReader(formats, file);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->lengthInSamples, fullDecode);
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto file = temp.file(c.name);
        ASSERT_TRUE(fixtures::writeCompressedFile(file, c.rate, 2, numFrames, music(c.rate), c.bitrate));
        if (c.cut)
            cutAt80Percent(file);
        const auto fullDecode = (int64)fixtures::decodeWithSndfile(file).getNumSamples();
        ASSERT_GT(fullDecode, 0);

        // The road a restored list takes: its loader thread reads the file's facts, and a stop
        // (the list closing) comes at the first question.
        const auto info =
            PlaylistEntry::readFileInfoUnlessStopped(file.getFullPathName(), formats, alwaysStop);
        EXPECT_EQ(info.has_value(), c.recorded);
        if (info.has_value())
        {
            EXPECT_FLOAT_EQ(info->length, (float)((double)fullDecode / c.rate));
        }

        const auto reader = AudioFileGuard::createCheckedReader(formats, file);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->lengthInSamples, fullDecode);
        // Kept for the next opening, however it was learned.
        EXPECT_EQ(DecodedLengthCache::shared().find(file), std::optional<int64>(fullDecode));
    }
}
} // namespace
