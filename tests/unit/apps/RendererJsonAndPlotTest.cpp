// The renderer's output for scripts (--json, --version) and for eyes (--plot), checked against the
// file it rendered: the JSON by the file's length and where each track's sound starts, the picture
// by its pixels.
#include "ReelboxVersion.h"
#include "render/RenderPlot.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

namespace
{
struct StdoutRun
{
    int exitCode = -1;
    juce::String text;
};

// Runs a program and keeps its standard output alone (progress and errors on standard error are
// dropped), as a script reading the JSON would.
StdoutRun runForStdout(const juce::StringArray& arguments, const char* executable = REELBOX_RENDER_EXE)
{
    juce::StringArray command{executable};
    command.addArray(arguments);
    juce::ChildProcess process;
    StdoutRun run;
    if (!process.start(command, juce::ChildProcess::wantStdOut))
        return run;
    run.text = process.readAllProcessOutput();
    if (process.waitForProcessToFinish(60000))
        run.exitCode = (int)process.getExitCode();
    return run;
}

juce::AudioBuffer<float> readWav(const juce::File& file, double& sampleRate)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(
        wav.createReaderFor(file.createInputStream().release(), true));
    if (reader == nullptr)
        return {};
    sampleRate = reader->sampleRate;
    juce::AudioBuffer<float> audio((int)reader->numChannels, (int)reader->lengthInSamples);
    reader->read(&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

float peakIn(const juce::AudioBuffer<float>& audio, juce::int64 from, juce::int64 to)
{
    from = juce::jlimit((juce::int64)0, (juce::int64)audio.getNumSamples(), from);
    to = juce::jlimit(from, (juce::int64)audio.getNumSamples(), to);
    float peak = 0.0f;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        peak = juce::jmax(peak, audio.getMagnitude(channel, (int)from, (int)(to - from)));
    return peak;
}

// The first sample at or after `from` that is not silent, or -1.
juce::int64 firstSound(const juce::AudioBuffer<float>& audio, juce::int64 from)
{
    for (auto i = from; i < audio.getNumSamples(); ++i)
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            if (audio.getSample(channel, (int)i) != 0.0f)
                return i;
    return -1;
}

// Where the plot should put a sample, worked out from the picture's published geometry.
int expectedX(juce::int64 sample, juce::int64 total)
{
    return RenderPlot::plotLeft +
           (int)std::lround((double)sample / (double)total * (RenderPlot::plotRight - RenderPlot::plotLeft));
}

bool near(juce::Colour actual, juce::uint32 expectedArgb, int tolerance = 6)
{
    const juce::Colour expected(expectedArgb);
    return std::abs(actual.getRed() - expected.getRed()) <= tolerance &&
           std::abs(actual.getGreen() - expected.getGreen()) <= tolerance &&
           std::abs(actual.getBlue() - expected.getBlue()) <= tolerance;
}

int countInColumn(const juce::Image& image, int x, int top, int bottom, juce::uint32 argb)
{
    int count = 0;
    for (int y = top; y < bottom; ++y)
        count += near(image.getPixelAt(x, y), argb) ? 1 : 0;
    return count;
}

// Rows of column x in the wave area that hold the waveform colour.
std::vector<int> waveformRows(const juce::Image& image, int x)
{
    std::vector<int> rows;
    for (int y = RenderPlot::waveTop; y < RenderPlot::waveBottom; ++y)
        if (near(image.getPixelAt(x, y), RenderPlot::waveformArgb))
            rows.push_back(y);
    return rows;
}

// A marker is a line of the marker colour through the whole wave area at x (it is two pixels wide;
// rounding may put it one pixel off).
bool hasMarkerAt(const juce::Image& image, int x)
{
    const auto height = RenderPlot::waveBottom - RenderPlot::waveTop;
    for (int dx = -1; dx <= 1; ++dx)
        if (countInColumn(image, x + dx, RenderPlot::waveTop, RenderPlot::waveBottom,
                          RenderPlot::markerArgb) >= height * 9 / 10)
            return true;
    return false;
}

int brightPixels(const juce::Image& image, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += image.getPixelAt(x, y).getBrightness() > 0.7f &&
                             !near(image.getPixelAt(x, y), RenderPlot::markerArgb, 30)
                         ? 1
                         : 0;
    return count;
}

juce::File evidenceFolder()
{
    const juce::File folder(REELBOX_EVIDENCE_DIR);
    folder.createDirectory();
    return folder;
}
} // namespace

TEST(RendererJson, DemoReportMatchesTheRenderedFileAndItsPlotMarksEachStart)
{
    fixtures::TempFolder folder;
    const auto demo = runForStdout({folder.folder.getChildFile("demo").getFullPathName()}, REELBOX_DEMO_EXE);
    ASSERT_EQ(demo.exitCode, 0);
    const auto playlist = demo.text.trim();
    const auto output = folder.file("demo-render.wav");
    const auto plot = evidenceFolder().getChildFile("demo-render.png");
    plot.deleteFile();
    constexpr double gap = 1.0;

    const auto run = runForStdout({playlist, "-o", output.getFullPathName(), "--rate", "48000", "--gap",
                                   juce::String(gap), "--json", "--plot", plot.getFullPathName()});
    ASSERT_EQ(run.exitCode, 0) << run.text;
    // Standard output is the JSON document and nothing else.
    const auto report = juce::JSON::parse(run.text);
    ASSERT_TRUE(report.isObject()) << run.text;

    double rate = 0.0;
    const auto audio = readWav(output, rate);
    ASSERT_GT(audio.getNumSamples(), 0);
    EXPECT_EQ((double)report["sample_rate"], rate);
    EXPECT_EQ((juce::int64)report["length_samples"], (juce::int64)audio.getNumSamples());
    EXPECT_NEAR((double)report["length_seconds"], audio.getNumSamples() / rate, 1.0e-6);
    EXPECT_EQ(report["output"].toString(), output.getFullPathName());
    EXPECT_EQ(report["skipped"].size(), 0);

    struct Expected
    {
        const char* title;
        const char* artist;
        double fileRate;
    };
    const Expected expected[] = {{"Morning Reel", "The Zelvar Trio", 44100.0},
                                 {"Tape Echo", "Studio B", 48000.0},
                                 {"Night Drive", "The Zelvar Trio", 96000.0},
                                 {"Last Call", "Reelbox House Band", 22050.0}};
    const auto* tracks = report["tracks"].getArray();
    ASSERT_NE(tracks, nullptr);
    ASSERT_EQ(tracks->size(), 4);

    juce::int64 end = 0;
    const auto gapSamples = (juce::int64)(gap * rate);
    for (int i = 0; i < tracks->size(); ++i)
    {
        const auto& track = tracks->getReference(i);
        SCOPED_TRACE(track["title"].toString());
        EXPECT_EQ((int)track["number"], i + 1);
        EXPECT_EQ(track["title"].toString(), expected[i].title);
        EXPECT_EQ(track["artist"].toString(), expected[i].artist);
        EXPECT_EQ((double)track["file_sample_rate"], expected[i].fileRate);
        EXPECT_TRUE(juce::File(track["path"].toString()).existsAsFile());
        EXPECT_TRUE((bool)track["reached"]);

        const auto start = (juce::int64)track["start_samples"];
        const auto length = (juce::int64)track["length_samples"];
        EXPECT_EQ(start, end) << "each track starts where the one before it ends";
        EXPECT_NEAR((double)track["start_seconds"], start / rate, 1.0e-6);
        EXPECT_NEAR((double)track["length_seconds"], length / rate, 1.0e-6);
        end = start + length;

        // The track's sound begins at its start: silence (the gap) just before, sound just after.
        if (i > 0)
        {
            EXPECT_EQ(peakIn(audio, start - gapSamples * 9 / 10, start), 0.0f);
        }
        // The demo's tracks fade in from a zero sample over a few samples.
        EXPECT_NEAR((double)firstSound(audio, start), (double)start, 2.0);
        EXPECT_GT(peakIn(audio, start, start + (juce::int64)(0.05 * rate)), 0.05f);
        // ... and it ends with the gap.
        EXPECT_EQ(peakIn(audio, end - gapSamples * 9 / 10, end), 0.0f);
        EXPECT_GT(peakIn(audio, end - gapSamples * 3 / 2, end - gapSamples * 11 / 10), 0.0f);
    }
    EXPECT_EQ(end, (juce::int64)audio.getNumSamples()) << "the tracks cover the whole file";

    // The picture, kept in the build's evidence folder.
    const auto image = juce::ImageFileFormat::loadFrom(plot);
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.getWidth(), 1600);
    EXPECT_EQ(image.getHeight(), 400);
    for (int i = 0; i < tracks->size(); ++i)
    {
        const auto x =
            expectedX((juce::int64)tracks->getReference(i)["start_samples"], audio.getNumSamples());
        EXPECT_TRUE(hasMarkerAt(image, x)) << "track " << i + 1 << " at x " << x;
        EXPECT_FALSE(hasMarkerAt(image, x + 30)) << "track " << i + 1;
        // Its title, in the row of its turn.
        const auto row = i % 2;
        EXPECT_GT(
            brightPixels(image, {x + 4, row * RenderPlot::titleRowHeight, 100, RenderPlot::titleRowHeight}),
            30)
            << "track " << i + 1;
    }
}

TEST(RendererPlot, DrawsLevelsGapsAndStartsWhereTheSamplesAre)
{
    fixtures::TempFolder folder;
    constexpr double rate = 48000.0;
    struct Track
    {
        const char* name;
        float level;
        double seconds;
    };
    const Track tracks[] = {{"one.wav", 0.25f, 2.0}, {"two.wav", -0.5f, 3.0}, {"three.wav", 0.75f, 1.5}};
    juce::StringArray arguments;
    for (const auto& track : tracks)
    {
        const auto file = folder.file(track.name);
        ASSERT_TRUE(fixtures::writeAudioFile(file, rate, 2, (juce::int64)(track.seconds * rate),
                                             fixtures::constant(track.level)));
        arguments.add(file.getFullPathName());
    }
    const auto output = folder.file("out.wav");
    const auto plot = folder.file("out.png");
    constexpr double gap = 1.0;
    arguments.addArray({"-o", output.getFullPathName(), "--rate", juce::String(rate), "--gap",
                        juce::String(gap), "--json", "--plot", plot.getFullPathName()});
    const auto run = runForStdout(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.text;
    const auto report = juce::JSON::parse(run.text);
    const auto total = (juce::int64)report["length_samples"];
    ASSERT_GT(total, 0) << run.text;

    const auto image = juce::ImageFileFormat::loadFrom(plot);
    ASSERT_TRUE(image.isValid());
    const auto middle = (RenderPlot::waveTop + RenderPlot::waveBottom) / 2;
    const auto halfHeight = (RenderPlot::waveBottom - RenderPlot::waveTop) / 2.0;

    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(tracks[i].name);
        const auto& track = report["tracks"][i];
        const auto start = (juce::int64)track["start_samples"];
        const auto end = start + (juce::int64)track["length_samples"];
        const auto gapStart = end - (juce::int64)(gap * rate);
        EXPECT_TRUE(hasMarkerAt(image, expectedX(start, total)));

        // A constant level is one row of waveform at that height, and nothing else in its column.
        const auto soundX = expectedX((start + gapStart) / 2, total);
        const auto rows = waveformRows(image, soundX);
        ASSERT_FALSE(rows.empty());
        const auto expectedRow = middle - tracks[i].level * halfHeight;
        EXPECT_NEAR(rows.front(), expectedRow, 1.5);
        EXPECT_NEAR(rows.back(), expectedRow, 1.5);

        // The gap: shaded through the wave area, without waveform or marker.
        const auto gapX = expectedX((gapStart + end) / 2, total);
        EXPECT_TRUE(waveformRows(image, gapX).empty());
        EXPECT_GE(
            countInColumn(image, gapX, RenderPlot::waveTop, RenderPlot::waveBottom, RenderPlot::gapArgb),
            (RenderPlot::waveBottom - RenderPlot::waveTop) * 8 / 10);
        // Sound is not shaded.
        EXPECT_EQ(
            countInColumn(image, soundX, RenderPlot::waveTop, RenderPlot::waveBottom, RenderPlot::gapArgb),
            0);
        // The gap's edges are where the sound stops and where the next track begins.
        EXPECT_EQ(countInColumn(image, expectedX(gapStart, total) - 3, RenderPlot::waveTop,
                                RenderPlot::waveBottom, RenderPlot::gapArgb),
                  0);
        EXPECT_GT(countInColumn(image, expectedX(gapStart, total) + 2, RenderPlot::waveTop,
                                RenderPlot::waveBottom, RenderPlot::gapArgb),
                  0);
    }
}

TEST(RendererJson, AFailedRenderReportsItsErrorAndSkippedInputs)
{
    fixtures::TempFolder folder;
    const auto missing = folder.file("missing.wav");
    const auto run =
        runForStdout({missing.getFullPathName(), "-o", folder.file("out.wav").getFullPathName(), "--json"});
    EXPECT_EQ(run.exitCode, 1);
    const auto report = juce::JSON::parse(run.text);
    ASSERT_TRUE(report.isObject()) << run.text;
    EXPECT_TRUE(report["error"].toString().contains("no readable tracks")) << run.text;
    EXPECT_EQ((int)report["exit_status"], 1);
    ASSERT_EQ(report["skipped"].size(), 1);
    EXPECT_EQ(report["skipped"][0]["path"].toString(), missing.getFullPathName());
    EXPECT_EQ(report["skipped"][0]["reason"].toString(), "not found");
}

TEST(RendererJson, VersionIsTheProjectsVersion)
{
    const auto run = runForStdout({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.text, "reelbox-render " REELBOX_VERSION_STRING "\n");
}

// The picture drawn straight from a file and the marks given: a crossfade (the kind the renderer
// does not make yet) is shaded in its own colour, a gap in its own, and the time axis ticks each
// second of a ten-second file.
TEST(RendererPlot, ShadesCrossfadesAndGapsApartAndTicksTheSeconds)
{
    fixtures::TempFolder folder;
    constexpr double rate = 8000.0;
    constexpr juce::int64 total = 80000; // 10 s
    const auto wav = folder.file("marks.wav");
    ASSERT_TRUE(fixtures::writeAudioFile(wav, rate, 2, total,
                                         [](int, juce::int64 sample) {
                                             return sample < 48000 ? 0.5f : sample < 72000 ? -0.25f : 0.0f;
                                         }));

    RenderPlot plot(rate, total);
    plot.addTrack({0, "1  First"});
    plot.addTrack({48000, "2  Second"});
    plot.addSpan({40000, 48000, RenderPlot::SpanKind::crossfade});
    plot.addSpan({72000, 80000, RenderPlot::SpanKind::gap});
    const auto png = folder.file("marks.png");
    ASSERT_TRUE(plot.write(wav, png).wasOk());
    const auto image = juce::ImageFileFormat::loadFrom(png);
    ASSERT_TRUE(image.isValid());

    const auto waveHeight = RenderPlot::waveBottom - RenderPlot::waveTop;
    auto shade = [&](juce::int64 sample, juce::uint32 argb) {
        return countInColumn(image, expectedX(sample, total), RenderPlot::waveTop, RenderPlot::waveBottom,
                             argb);
    };
    // Behind the waveform, the centre line and the label, the crossfade's colour fills its column; the
    // gap's fills its own.
    EXPECT_GE(shade(44000, RenderPlot::crossfadeArgb), waveHeight * 9 / 10);
    EXPECT_EQ(shade(44000, RenderPlot::gapArgb), 0);
    EXPECT_GE(shade(76000, RenderPlot::gapArgb), waveHeight * 8 / 10);
    EXPECT_EQ(shade(76000, RenderPlot::crossfadeArgb), 0);
    EXPECT_EQ(shade(20000, RenderPlot::crossfadeArgb) + shade(20000, RenderPlot::gapArgb), 0);
    EXPECT_TRUE(waveformRows(image, expectedX(76000, total)).empty());
    EXPECT_TRUE(hasMarkerAt(image, expectedX(48000, total)));

    // Ticks below the wave area at each second, none half-way.
    const auto tickY = RenderPlot::waveBottom + 3;
    for (int second = 0; second <= 10; ++second)
    {
        const auto x = expectedX((juce::int64)(second * rate), total);
        EXPECT_GT(image.getPixelAt(x, tickY).getBrightness(), 0.6f) << "tick at " << second << " s";
        if (second < 10)
        {
            EXPECT_LT(image.getPixelAt(expectedX((juce::int64)((second + 0.5) * rate), total), tickY)
                          .getBrightness(),
                      0.3f)
                << "no tick at " << second << ".5 s";
        }
    }
}
