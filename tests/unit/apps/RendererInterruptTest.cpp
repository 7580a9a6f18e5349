// Ctrl-C in every phase of a render: the renderer stops within moments, says what it did (JSON with
// --json) and leaves no half-written output; a stop once the output is in place keeps the output.
#include "RendererProcess.h"
#include "render/RenderMarker.h"
#include "support/AudioFixtures.h"
#include "support/FileFixtures.h"
#include "support/SilentFlac.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace
{
bool writeSmallTracks(const juce::File& folder, int count)
{
    if (!folder.createDirectory())
        return false;
    for (int i = 0; i < count; ++i)
        if (!fixtures::writeAudioFile(folder.getChildFile("t" + juce::String(i) + ".wav"), 44100.0, 1, 64,
                                      fixtures::constant(0.1f)))
            return false;
    return true;
}

// A stop once the output was in place: the output stays, whole and ours, the report says what it
// holds and that a signal stopped the rest, and no picture is left.
void expectCompleteOutputKept(const juce::var& report, const juce::File& output, const juce::File& plot,
                              const char* name)
{
    EXPECT_EQ(report["stopped"].toString(), "SIGINT") << name;
    EXPECT_EQ(report["output"].toString(), output.getFullPathName()) << name;
    EXPECT_TRUE(RenderMarker::isOurRender(output)) << name;
    juce::WavAudioFormat wav;
    const std::unique_ptr<juce::AudioFormatReader> reader(
        wav.createReaderFor(output.createInputStream().release(), true));
    ASSERT_NE(reader, nullptr) << name;
    // All of it: the twenty minutes and the gap after them, as the report says.
    EXPECT_EQ(reader->lengthInSamples, (juce::int64)report["length_samples"]) << name;
    EXPECT_GE(reader->lengthInSamples, (juce::int64)44100 * (60 * 20) + 22050) << name;
    EXPECT_FALSE(plot.exists()) << name;
}
} // namespace

TEST(RendererInterrupt, SigintStopsEveryPhaseAtOnceWithAReportOfWhatWasDone)
{
    fixtures::TempFolder folder;
    // Twenty minutes: measuring its loudness, or drawing a long render of it, takes seconds.
    const auto longTrack = folder.file("long.wav");
    ASSERT_TRUE(fixtures::writeAudioFile(longTrack, 44100.0, 1, (juce::int64)44100 * 60 * 20,
                                         fixtures::sine(440.0, 44100.0, 0.25f), 16));
    // Many small files: reading them all takes a while too.
    const auto many = folder.file("many");
    ASSERT_TRUE(writeSmallTracks(many, 1500));
    // A long Latin-1 list exported by another player, each line one small track.
    const auto list = folder.file("long.m3u");
    {
        const auto line = many.getChildFile("t0.wav").getFullPathName().toStdString() + "\n";
        std::string text;
        for (int i = 0; i < 100000; ++i)
            text += i % 2 == 0 ? std::string("#EXTINF:1,Caf\xe9\n") : line;
        ASSERT_TRUE(list.replaceWithData(text.data(), text.size()));
    }
    // Eight hours in eight channels: decoding it all to count its frames, as the length of a
    // compressed file is learnt, takes some fifteen seconds.
    const auto longFlac = folder.file("long.flac");
    ASSERT_TRUE(fixtures::writeSilentFlac(longFlac, 8, 8 * 3600.0));
    const auto output = folder.file("out.wav");
    const auto plot = folder.file("out.png");

    struct Case
    {
        const char* name;
        juce::StringArray arguments;
        const char* signalWhenSaid; // the signal comes as soon as the renderer says this
        bool outputWritten;
    };
    const Case cases[] = {
        {"measuring loudness",
         {longTrack.getFullPathName(), "--normalize", "-23"},
         "measuring loudness",
         false},
        // Reading twenty minutes back for the picture takes a quarter of a second or more, where the
        // signal comes within a poll of the render's last line.
        {"drawing the plot after the output was written",
         {longTrack.getFullPathName(), "--rate", "44100", "--plot", plot.getFullPathName()},
         "rendered 00:20:00",
         true},
        // Stopped while reading them, or as the render starts should the reading be done first.
        {"reading the inputs", {many.getFullPathName()}, "reading the inputs", false},
        {"reading a long Latin-1 list", {list.getFullPathName()}, "reading the inputs", false},
        {"counting a long compressed file", {longFlac.getFullPathName()}, "reading the inputs", false},
    };
    for (const auto& c : cases)
    {
        auto arguments = c.arguments;
        arguments.addArray({"-o", output.getFullPathName(), "--json"});
        RendererProcess process(arguments);
        if (!process.waitForOutput(c.signalWhenSaid, 60000))
        {
            ADD_FAILURE() << c.name << ": never said \"" << c.signalWhenSaid << "\": " << process.output();
            continue;
        }
        process.sendSignal(SIGINT);
        // Within a second on an idle machine; the margin is for a loaded one running sanitizers.
        if (!process.waitForExit(5000))
        {
            ADD_FAILURE() << c.name << ": SIGINT not heeded within 5 s";
            continue;
        }
        EXPECT_EQ(process.exitCode(), 130) << c.name << ": " << process.output();

        const auto report = jsonIn(process.output());
        ASSERT_TRUE(report.isObject()) << c.name << ": " << process.output();
        if (c.outputWritten)
            expectCompleteOutputKept(report, output, plot, c.name);
        else
        {
            EXPECT_EQ(report["error"].toString(), "stopped by SIGINT; no output written") << c.name;
            EXPECT_EQ((int)report["exit_status"], 130) << c.name;
            EXPECT_FALSE(output.exists()) << c.name;
            // Every input plays: a file whose reading the stop cut short is not called damaged.
            EXPECT_EQ(report["skipped"].size(), 0) << c.name << ": " << process.output();
        }
        output.deleteFile();
        plot.deleteFile();
    }
}
