// What opening a three-hour compressed file and jumping around in it costs the loader: writes a
// three-hour mono MP3 (44.1 kHz), Ogg Vorbis (22.05 kHz) and Opus (24 kHz) file once (they stay in
// the folder), then for each opens a reader as the loader does (nothing known of the file yet) and
// reads one loader block at each of N random positions, in a random order.
//
//   reelbox_long_files <folder> [jumps]     (jumps: 100 when left out)
//
// Prints the open time and the median and worst time of one jump, in milliseconds.
#include "media/AudioFileGuard.h"
#include "media/DecodedLengthCache.h"
#include "media/ReelboxFormats.h"
#include "support/SndfileFixtures.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

fixtures::SampleGenerator programme(double rate)
{
    return [rate](int, juce::int64 index)
    {
        const auto t = (double)index / rate;
        const auto hash = (juce::uint32)(index * 2654435761u);
        const auto noise = (double)((hash >> 8) & 0xffff) / 65536.0 - 0.5;
        return (float)(0.3 * std::sin(juce::MathConstants<double>::twoPi * (200.0 + 50.0 * std::sin(t)) * t) +
                       0.05 * noise);
    };
}

void measure(juce::AudioFormatManager& formats, const juce::File& file, double rate, int jumps)
{
    constexpr double hours = 3.0;
    if (!file.existsAsFile())
    {
        std::printf("writing %s...\n", file.getFullPathName().toRawUTF8());
        std::fflush(stdout);
        if (!fixtures::writeCompressedFile(file, rate, 1, (juce::int64)(hours * 3600.0 * rate),
                                           programme(rate)))
        {
            std::printf("cannot write %s\n", file.getFullPathName().toRawUTF8());
            return;
        }
    }

    DecodedLengthCache::shared().clear();
    const auto openStart = Clock::now();
    const auto reader = AudioFileGuard::createCheckedReader(formats, file);
    const auto openMs = millisecondsSince(openStart);
    if (reader == nullptr)
    {
        std::printf("%s: unreadable\n", file.getFileName().toRawUTF8());
        return;
    }

    constexpr int blockFrames = 8192;
    juce::AudioBuffer<float> block((int)reader->numChannels, blockFrames);
    juce::Random random(20261214);
    std::vector<double> jumpMs;
    for (int i = 0; i < jumps; ++i)
    {
        const auto position =
            random.nextInt64() % juce::jmax((juce::int64)1, reader->lengthInSamples - blockFrames);
        const auto start = Clock::now();
        reader->read(&block, 0, blockFrames, std::abs(position), true, true);
        jumpMs.push_back(millisecondsSince(start));
    }
    std::sort(jumpMs.begin(), jumpMs.end());
    const auto median = jumpMs.empty() ? 0.0 : jumpMs[jumpMs.size() / 2];
    const auto worst = jumpMs.empty() ? 0.0 : jumpMs.back();
    std::printf("%-10s %8.1f s  open %9.1f ms  %3d jumps: median %8.1f ms  worst %8.1f ms\n",
                file.getFileName().toRawUTF8(), (double)reader->lengthInSamples / reader->sampleRate, openMs,
                jumps, median, worst);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::printf("usage: reelbox_long_files <folder> [jumps]\n");
        return 2;
    }
    const juce::File folder(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    folder.createDirectory();
    const auto jumps = argc > 2 ? std::atoi(argv[2]) : 100;

    juce::AudioFormatManager formats;
    ReelboxFormats::registerAll(formats);
    measure(formats, folder.getChildFile("long.mp3"), 44100.0, jumps);
    measure(formats, folder.getChildFile("long.ogg"), 22050.0, jumps);
    measure(formats, folder.getChildFile("long.opus"), 24000.0, jumps);
    return 0;
}
