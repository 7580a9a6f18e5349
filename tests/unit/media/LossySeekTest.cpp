// Jumps in a lossy file land on the samples a decode from the start gives, without decoding from
// the start: what the reader decodes for a jump is near the target, not all that lies before it.
#include "media/LossySeekPlan.h"
#include "media/SndfileAudioReader.h"
#include "support/AudioFixtures.h"
#include "support/SndfileFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using juce::int64;

fixtures::SampleGenerator music(double rate)
{
    return fixtures::musicLike(rate, 180.0, 70.0, 0.2);
}

TEST(LossySeek, RandomJumpsReadAsAContinuousDecodeAndDecodeOnlyNearTheTarget)
{
    using Bitrate = fixtures::Mp3Bitrate;
    const struct
    {
        const char* name;
        double rate;
        int channels;
        Bitrate bitrate;
        // Mono MPEG-2 MP3 streams are decoded from the start (see LossySeekPlan).
        bool seeks;
    } cases[] = {
        {"stereo.ogg", 44100.0, 2, Bitrate::libraryDefault, true},
        {"mono.oga", 22050.0, 1, Bitrate::libraryDefault, true},
        {"stereo.opus", 48000.0, 2, Bitrate::libraryDefault, true},
        {"mono.opus", 24000.0, 1, Bitrate::libraryDefault, true},
        {"vbr stereo.mp3", 44100.0, 2, Bitrate::variable, true},
        {"vbr mono.mp3", 44100.0, 1, Bitrate::variable, true},
        {"cbr stereo 48k.mp3", 48000.0, 2, Bitrate::constant, true},
        {"cbr mono 32k.mp3", 32000.0, 1, Bitrate::constant, true},
        {"vbr stereo mpeg-2.mp3", 22050.0, 2, Bitrate::variable, true},
        {"cbr mono mpeg-2.mp3", 24000.0, 1, Bitrate::constant, false},
    };
    constexpr double seconds = 30.0;
    constexpr int spanFrames = 1500;
    fixtures::TempFolder temp;

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto file = temp.file(c.name);
        ASSERT_TRUE(fixtures::writeCompressedFile(file, c.rate, c.channels, (int64)(seconds * c.rate),
                                                  music(c.rate), c.bitrate));
        const auto reference = fixtures::decodeWithSndfile(file);
        const auto reader = SndfileAudioReader::open(new juce::FileInputStream(file), true);
        ASSERT_NE(reader, nullptr);
        ASSERT_EQ(reader->lengthInSamples, reference.getNumSamples());
        const auto length = reader->lengthInSamples;

        juce::Random random(7);
        juce::AudioBuffer<float> span(c.channels, spanFrames);
        for (int jump = 0; jump < 40; ++jump)
        {
            // Half the jumps land in the last ten seconds, where Ogg Vorbis's own seeks go astray.
            const auto draw = random.nextInt64() & 0x7fffffffffffffff;
            const auto start = jump % 2 == 0 ? draw % (length - spanFrames)
                                             : length - spanFrames - draw % (int64)(10 * c.rate);
            reader->read(&span, 0, spanFrames, start, true, true);
            int differ = -1;
            for (int i = 0; i < spanFrames && differ < 0; ++i)
                for (int channel = 0; channel < c.channels; ++channel)
                    if (span.getSample(channel, i) != reference.getSample(channel, (int)start + i))
                        differ = i;
            EXPECT_EQ(differ, -1) << "jump to " << start;
        }

        // Back from the end to four fifths of the file: a seek decodes around the target only.
        reader->read(&span, 0, spanFrames, length - spanFrames, true, true);
        const auto before = reader->getFramesDecoded();
        reader->read(&span, 0, spanFrames, length * 4 / 5, true, true);
        const auto decoded = reader->getFramesDecoded() - before;
        if (c.seeks)
        {
            EXPECT_LE(decoded, 3 * LossySeekPlan::preRollFor(c.rate) + spanFrames);
        }
        else
        {
            EXPECT_GE(decoded, length * 4 / 5);
        }
    }
}
} // namespace
