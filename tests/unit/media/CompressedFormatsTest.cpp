// The FLAC, Ogg Vorbis, Opus and MP3 reader as every caller gets it: through the audio file guard's
// entry point, with fixtures written and decoded by libsndfile at test time.
#include "engine/PlaylistEntry.h"
#include "media/AudioFileGuard.h"
#include "media/DecodedLengthCache.h"
#include "media/ReelboxFormats.h"
#include "support/SndfileFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using juce::int64;

constexpr int64 numFrames = 100003;

struct Format
{
    const char* name;
    double rate;
    int channels;
    bool lossless;
};

// Opus only knows a few rates; 22.05 kHz mono MP3 is an MPEG-2 stream with shorter frames.
const Format allFormats[] = {
    {"tone.flac", 44100.0, 2, true},  {"tone.ogg", 44100.0, 2, false}, {"mono.oga", 22050.0, 1, false},
    {"tone.opus", 48000.0, 2, false}, {"tone.mp3", 44100.0, 2, false}, {"mono.mp3", 22050.0, 1, false},
};

// Different on each channel, and never periodic within the file, so that a span read from the
// wrong place cannot match. The noise makes the encoders spend bits, so that even the Ogg files
// span many pages and a cut one still holds whole pages.
fixtures::SampleGenerator signal(double rate)
{
    return [rate](int channel, int64 index)
    {
        const auto t = (double)index / rate;
        const auto hash = (juce::uint32)(index * 2654435761u + (juce::uint32)channel * 40503u);
        const auto noise = (double)((hash >> 8) & 0xffff) / 65536.0 - 0.5;
        return (float)(0.4 * std::sin(juce::MathConstants<double>::twoPi * (330.0 + 110.0 * channel) * t) +
                       0.2 * std::sin(juce::MathConstants<double>::twoPi * 0.7 * t * t) + 0.1 * noise);
    };
}

// Reads [start, start + count) through the reader into a buffer of the file's channels.
juce::AudioBuffer<float> readSpan(juce::AudioFormatReader& reader, int64 start, int count)
{
    juce::AudioBuffer<float> span((int)reader.numChannels, count);
    span.clear();
    reader.read(span.getArrayOfWritePointers(), span.getNumChannels(), start, count);
    return span;
}

// The first frame at which `actual` differs from `reference` starting at `referenceStart`; -1 when
// every sample is identical.
int firstDifference(const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& reference,
                    int64 referenceStart)
{
    for (int i = 0; i < actual.getNumSamples(); ++i)
        for (int channel = 0; channel < actual.getNumChannels(); ++channel)
            if (actual.getSample(channel, i) != reference.getSample(channel, (int)referenceStart + i))
                return i;
    return -1;
}

// The whole file through the reader in the loader's block size, in order.
juce::AudioBuffer<float> readAll(juce::AudioFormatReader& reader)
{
    juce::AudioBuffer<float> all((int)reader.numChannels, (int)reader.lengthInSamples);
    constexpr int block = 4096;
    for (int64 start = 0; start < reader.lengthInSamples; start += block)
    {
        const auto count = (int)juce::jmin((int64)block, reader.lengthInSamples - start);
        const auto span = readSpan(reader, start, count);
        for (int channel = 0; channel < all.getNumChannels(); ++channel)
            all.copyFrom(channel, (int)start, span, channel, 0, count);
    }
    return all;
}

class CompressedFormats : public ::testing::Test
{
protected:
    CompressedFormats() { ReelboxFormats::registerAll(formats); }

    juce::File write(const Format& format)
    {
        const auto file = temp.file(format.name);
        EXPECT_TRUE(
            fixtures::writeCompressedFile(file, format.rate, format.channels, numFrames, signal(format.rate)))
            << format.name;
        return file;
    }

    std::unique_ptr<juce::AudioFormatReader> open(const juce::File& file)
    {
        return AudioFileGuard::createCheckedReader(formats, file);
    }

    fixtures::TempFolder temp;
    juce::AudioFormatManager formats;
};
} // namespace

TEST_F(CompressedFormats, LengthIsWhatReallyDecodesAndEveryFrameReadsAsDecoded)
{
    for (const auto& format : allFormats)
    {
        SCOPED_TRACE(format.name);
        const auto file = write(format);
        const auto reference = fixtures::decodeWithSndfile(file);
        // libsndfile writes the encoder delay and padding, so a gapless decode gives every frame.
        ASSERT_EQ(reference.getNumSamples(), numFrames);

        const auto reader = open(file);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->lengthInSamples, numFrames);
        EXPECT_EQ(reader->sampleRate, format.rate);
        EXPECT_EQ((int)reader->numChannels, format.channels);

        const auto all = readAll(*reader);
        EXPECT_EQ(firstDifference(all, reference, 0), -1);

        if (format.lossless)
        {
            const auto source = signal(format.rate);
            for (int64 i = 0; i < numFrames; i += 997)
                EXPECT_NEAR(all.getSample(1, (int)i), source(1, i), 1.0 / 32768.0) << i;
        }
    }
}

TEST_F(CompressedFormats, SeeksAnywhereGiveTheSamplesOfAContinuousDecode)
{
    // Forward and backward jumps on one reader, into the middle of codec frames, at the very start
    // and against the end.
    const int64 cues[] = {70001, 12345, 99000, 0, 44100, 44099, numFrames - 5, 1, 65537};
    constexpr int spanFrames = 3001;

    for (const auto& format : allFormats)
    {
        SCOPED_TRACE(format.name);
        const auto file = write(format);
        const auto reference = fixtures::decodeWithSndfile(file);
        ASSERT_EQ(reference.getNumSamples(), numFrames);
        const auto reader = open(file);
        ASSERT_NE(reader, nullptr);

        for (const auto cue : cues)
        {
            const auto count = (int)juce::jmin((int64)spanFrames, numFrames - cue);
            const auto span = readSpan(*reader, cue, count);
            EXPECT_EQ(firstDifference(span, reference, cue), -1) << "cue " << cue;
        }

        // A fresh reader's first read is a seek from the start too.
        const auto fresh = open(file);
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(firstDifference(readSpan(*fresh, 54321, spanFrames), reference, 54321), -1);
    }
}

// A count that a stop check cut short is no length: no reader is made from it, and neither the
// cache nor a playlist entry ever takes it for the file's length. The files are cut short, so that
// what they record is wrong and they must be counted.
TEST_F(CompressedFormats, AStoppedCountOpensNothingAndIsNeverKeptAsTheLength)
{
    for (const auto& format : allFormats)
    {
        SCOPED_TRACE(format.name);
        // A name of its own: the cache knows a file by its path, size and modification time, which
        // is to the second, so the same file of an earlier test could pass for this one.
        const auto file = temp.file(juce::String("stopped ") + format.name);
        ASSERT_TRUE(fixtures::writeCompressedFile(file, format.rate, format.channels, numFrames,
                                                  signal(format.rate)));
        juce::MemoryBlock bytes;
        ASSERT_TRUE(file.loadFileAsData(bytes));
        ASSERT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize() * 8 / 10));
        const auto decodedFrames = (int64)fixtures::decodeWithSndfile(file).getNumSamples();
        ASSERT_GT(decodedFrames, 0);
        // Says stop the third time it is asked, a few chunks into the file.
        int asked = 0;
        const StopCheck stopOnThird = [&asked] { return ++asked >= 3; };

        EXPECT_EQ(AudioFileGuard::createCheckedReader(formats, file, stopOnThird), nullptr);
        EXPECT_EQ(asked, 3);
        EXPECT_EQ(DecodedLengthCache::shared().find(file), std::nullopt);
        asked = 0;
        EXPECT_FALSE(PlaylistEntry::readFileInfoUnlessStopped(file.getFullPathName(), formats, stopOnThird)
                         .has_value());
        EXPECT_EQ(DecodedLengthCache::shared().find(file), std::nullopt);

        // The next opening counts it all, asking every few thousand frames, and keeps the count.
        int askedInWholeCount = 0;
        const StopCheck neverStop = [&askedInWholeCount]
        {
            ++askedInWholeCount;
            return false;
        };
        const auto reader = AudioFileGuard::createCheckedReader(formats, file, neverStop);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->lengthInSamples, decodedFrames);
        EXPECT_GE(askedInWholeCount, (int)(decodedFrames / 8192));
        EXPECT_EQ(DecodedLengthCache::shared().find(file), std::optional<int64>(decodedFrames));

        // Known now, the length needs no count that a stop could cut short.
        const auto info =
            PlaylistEntry::readFileInfoUnlessStopped(file.getFullPathName(), formats, [] { return true; });
        ASSERT_TRUE(info.has_value());
        EXPECT_TRUE(info->readable);
        EXPECT_FLOAT_EQ(info->length, (float)((double)decodedFrames / format.rate));
    }
}

TEST_F(CompressedFormats, TagsAreReadForEveryFormatAndLeaveTheAudioAlone)
{
    for (const auto& format : allFormats)
    {
        SCOPED_TRACE(format.name);
        const auto file = write(format);
        ASSERT_TRUE(fixtures::writeTags(file, "Night Drive", "The Zelvar Trio"));

        const auto info = PlaylistEntry::readFileInfo(file.getFullPathName(), formats);
        ASSERT_TRUE(info.readable);
        EXPECT_EQ(info.title, "Night Drive");
        EXPECT_EQ(info.artist, "The Zelvar Trio");
        EXPECT_EQ(info.sampleRate, (float)format.rate);
        EXPECT_FLOAT_EQ(info.length, (float)((double)numFrames / format.rate));
    }
}

TEST_F(CompressedFormats, DamagedFilesAreUnreadableOrPlayWhatTheyHold)
{
    struct Damage
    {
        const char* what;
        std::function<void(juce::MemoryBlock&)> apply;
        // Whether the file must still play, and then at most what share of its frames.
        bool playable;
        double maxShare;
    };
    const Damage damages[] = {
        {"cut at 80%", [](juce::MemoryBlock& b) { b.setSize(b.getSize() * 8 / 10); }, true, 0.9},
        {"cut in its headers", [](juce::MemoryBlock& b) { b.setSize(juce::jmin((size_t)60, b.getSize())); },
         false, 0.0},
        {"noise over a sixth",
         [](juce::MemoryBlock& b)
         {
             juce::Random random(42);
             for (auto i = b.getSize() / 3; i < b.getSize() / 2; ++i)
                 b[i] = (char)random.nextInt(256);
         },
         false, 1.0},
        {"zeros over a sixth",
         [](juce::MemoryBlock& b)
         {
             for (auto i = b.getSize() / 3; i < b.getSize() / 2; ++i)
                 b[i] = 0;
         },
         false, 1.0},
        {"empty", [](juce::MemoryBlock& b) { b.setSize(0); }, false, 0.0},
    };

    for (const auto& format : allFormats)
    {
        const auto good = write(format);
        juce::MemoryBlock bytes;
        ASSERT_TRUE(good.loadFileAsData(bytes));

        for (const auto& damage : damages)
        {
            SCOPED_TRACE(juce::String(format.name) + ", " + damage.what);
            auto damaged = bytes;
            damage.apply(damaged);
            // A name of its own: a rewrite within the same millisecond at the same size would
            // look like the file already counted.
            const auto file = temp.file(juce::String(damage.what) + " " + format.name);
            ASSERT_TRUE(file.replaceWithData(damaged.getData(), damaged.getSize()));

            const auto reader = open(file);
            const auto info = PlaylistEntry::readFileInfo(file.getFullPathName(), formats);
            EXPECT_EQ(info.readable, reader != nullptr);
            if (damage.playable)
            {
                ASSERT_NE(reader, nullptr);
            }
            if (reader == nullptr)
                continue;

            // What the same decoder yields from the start, and no more, is what plays.
            const auto reference = fixtures::decodeWithSndfile(file);
            EXPECT_EQ(reader->lengthInSamples, reference.getNumSamples());
            EXPECT_LE((double)reader->lengthInSamples, numFrames * damage.maxShare);
            EXPECT_FLOAT_EQ(info.length, (float)((double)reader->lengthInSamples / format.rate));
            EXPECT_EQ(firstDifference(readAll(*reader), reference, 0), -1);
        }
    }
}

TEST_F(CompressedFormats, FilesThatAreNoneOfOursAreUnreadable)
{
    {
        // A WAV file's bytes go through the guard whatever the file is called.
        const auto wav = temp.file("real.wav");
        ASSERT_TRUE(fixtures::writeAudioFile(wav, 44100.0, 1, 1000, fixtures::constant(0.5f), 16));
        wav.copyFileTo(temp.file("wav-inside.flac"));
    }
    const auto readerOfWav = open(temp.file("wav-inside.flac"));
    ASSERT_NE(readerOfWav, nullptr);
    EXPECT_EQ(readerOfWav->lengthInSamples, 1000);
    EXPECT_EQ(readerOfWav->getFormatName(), "WAV file");

    const struct
    {
        const char* name;
        const char* text;
    } cases[] = {
        {"text.mp3", "this is not audio, just some words in a file called mp3"},
        {"text.ogg", "OggS but nothing that follows makes a page"},
        {"text.flac", "fLaC and then nothing"},
        {"riff.opus", "RIFF\x10\0\0\0WAVEfmt "},
    };
    for (const auto& c : cases)
    {
        const auto file = temp.file(c.name);
        ASSERT_TRUE(file.replaceWithText(c.text));
        EXPECT_EQ(open(file), nullptr) << c.name;
        EXPECT_FALSE(PlaylistEntry::readFileInfo(file.getFullPathName(), formats).readable) << c.name;
    }
}
