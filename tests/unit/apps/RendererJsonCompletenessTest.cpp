// The --json report holds everything the text report says, and nothing that is not so: a plot that
// failed is an error in it, a failed render keeps its warnings, and a silent track is not reported
// as one that was never measured.
#include "RendererProcess.h"
#include "common/PluginFolder.h"
#include "render/LoudnessReading.h"
#include "support/AudioFixtures.h"
#include "support/FileFixtures.h"

#include <gtest/gtest.h>

#include <limits>

// The same arguments run twice: first without limit, to learn how big the WAV and the PNG come
// out, then with a per-file size cap set between the two, so the render can be written and its
// picture cannot.
TEST(RendererJsonCompleteness, AFailedPlotIsAnErrorOfTheReport)
{
    fixtures::TempFolder folder;
    const auto track = folder.file("short.wav");
    ASSERT_TRUE(fixtures::writeAudioFile(track, 44100.0, 1, 441, fixtures::sine(440.0, 44100.0)));
    const auto output = folder.file("out.wav");
    const auto plot = folder.file("out.png");
    const juce::StringArray arguments{
        track.getFullPathName(), "--gap", "0", "-o", output.getFullPathName(), "--plot",
        plot.getFullPathName(),  "--json"};

    const auto drawn = runRenderer(arguments);
    ASSERT_EQ(drawn.exitCode, 0) << drawn.output;
    EXPECT_EQ(jsonIn(drawn.output)["plot"].toString(), plot.getFullPathName()) << drawn.output;
    const auto wavBytes = output.getSize();
    const auto pngBytes = plot.getSize();
    // A disk with room for the render and not for its picture.
    ASSERT_LT(wavBytes, pngBytes);
    // Both files go before the limited run, so the final check that no picture exists speaks only
    // of that run.
    ASSERT_TRUE(output.deleteFile() && plot.deleteFile());
    RendererProcess::Options limited;
    // Halfway between the two sizes, which the assertion above keeps in order: with a 1000-byte
    // WAV and a 5000-byte PNG the cap is 3000, over the WAV and under the PNG.
    limited.maxFileBytes = (wavBytes + pngBytes) / 2;

    const auto run = runRenderer(arguments, limited);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    const auto report = jsonIn(run.output);
    ASSERT_TRUE(report.isObject()) << run.output;
    EXPECT_TRUE(report["error"].toString().startsWith("plot: cannot write")) << run.output;
    EXPECT_EQ((int)report["exit_status"], 1) << run.output;
    // The render itself succeeded, so the report still names the output while the plot field stays
    // empty and the error is the plot's.
    EXPECT_TRUE(report["plot"].isVoid()) << run.output;
    EXPECT_EQ(report["output"].toString(), output.getFullPathName()) << run.output;
    EXPECT_FALSE(plot.exists());
}

// A settings store cut off mid-tag ("<data><a") gives one warning, and the missing input then
// fails the render; the report must carry both.
TEST(RendererJsonCompleteness, AFailedRenderKeepsItsWarnings)
{
    fixtures::TempFolder folder;
    const auto store = PluginFolder::getSettingsStoreFile();
    ASSERT_TRUE(store.getParentDirectory().createDirectory());
    ASSERT_TRUE(store.replaceWithText("<data><a"));
    const auto missing = folder.file("missing.wav");

    const auto run =
        runRenderer({missing.getFullPathName(), "-o", folder.file("out.wav").getFullPathName(), "--json"});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    const auto report = jsonIn(run.output);
    ASSERT_TRUE(report.isObject()) << run.output;
    EXPECT_TRUE(report["error"].toString().contains("no readable tracks")) << run.output;
    ASSERT_EQ(report["warnings"].size(), 1) << run.output;
    EXPECT_TRUE(report["warnings"][0]["text"].toString().contains("settings store does not parse"))
        << run.output;
    EXPECT_EQ(report["skipped"].size(), 1) << run.output;
}

// One second of silence, a tenth of a second of tone and a full second of tone, in the order of
// the expected array below.
TEST(RendererJsonCompleteness, TellsASilentTrackFromOneTooShortToMeasure)
{
    fixtures::TempFolder folder;
    const auto silent = folder.file("silent.wav");
    const auto blip = folder.file("blip.wav");
    const auto tone = folder.file("tone.wav");
    ASSERT_TRUE(fixtures::writeAudioFile(silent, 44100.0, 1, 44100, fixtures::constant(0.0f)));
    ASSERT_TRUE(fixtures::writeAudioFile(blip, 44100.0, 1, 4410, fixtures::sine(440.0, 44100.0, 0.5f)));
    ASSERT_TRUE(fixtures::writeAudioFile(tone, 44100.0, 1, 44100, fixtures::sine(440.0, 44100.0, 0.5f)));
    const auto output = folder.file("out.wav");

    // Without --normalize a file is measured only if the engine's background measurement gets to
    // it first, so only measured files are certain end to end; LoudnessReading has the rest.
    const juce::StringArray arguments{silent.getFullPathName(),
                                      blip.getFullPathName(),
                                      tone.getFullPathName(),
                                      "-o",
                                      output.getFullPathName(),
                                      "--normalize",
                                      "-23"};
    // The same arguments run once with --json and once without, so the report and the text table
    // describe the same three inputs.
    auto json = arguments;
    json.add("--json");
    const auto report = jsonIn(runRenderer(json).output);
    const auto table = tableRows(runRenderer(arguments).output);
    ASSERT_EQ(report["tracks"].size(), 3);
    ASSERT_EQ(table.size(), 3);

    struct Expected
    {
        const char* loudness;
        // A null column means the cell must hold a figure rather than a fixed word.
        const char* column; // the table's LUFS column; null: a figure
    };
    const Expected expected[] = {{"silent", "silent"}, {"too short to measure", "-"}, {"measured", nullptr}};
    for (int i = 0; i < 3; ++i)
    {
        const auto& track = report["tracks"][i];
        EXPECT_EQ(track["loudness"].toString(), juce::String(expected[i].loudness)) << i;
        // A number only for the one measurement that gave one.
        EXPECT_EQ(track["loudness_lufs"].isVoid(), juce::String(expected[i].loudness) != "measured") << i;
        // The LUFS column occupies characters 27 to 32 of each table row; trimming drops its
        // padding.
        const auto column = table[i].substring(27, 33).trim();
        if (expected[i].column != nullptr)
            EXPECT_EQ(column, juce::String(expected[i].column)) << table[i];
        else
            EXPECT_TRUE(column.containsOnly("-.0123456789") && column.length() > 1) << table[i];
    }
}

TEST(LoudnessReading, ClassifiesEachFigureWithTheFilesLength)
{
    using K = LoudnessReading::Kind;
    // NaN stands for no measurement and negative infinity for silence, going by the kinds expected
    // of them.
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float lufs;
        double seconds;
        K kind;
        const char* column;
    };
    // Measured figures show with one decimal, so -23.04 becomes "-23.0".
    const Case cases[] = {
        {-23.04f, 3.0, K::measured, "-23.0"}, {-70.0f, 3.0, K::measured, "-70.0"},
        {-70.5f, 3.0, K::silent, "silent"},   {-inf, 3.0, K::silent, "silent"},
        {-inf, 0.4, K::silent, "silent"},     {-inf, 0.39, K::tooShort, "-"},
        {nan, 3.0, K::notMeasured, "-"},      {nan, 0.1, K::notMeasured, "-"},
        {-12.0f, 0.1, K::measured, "-12.0"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(LoudnessReading::classify(c.lufs, c.seconds), c.kind) << c.lufs << " " << c.seconds;
        EXPECT_EQ(LoudnessReading::column(c.lufs, c.kind), juce::String(c.column))
            << c.lufs << " " << c.seconds;
    }
    // Only these two kinds have their descriptions checked here.
    EXPECT_EQ(LoudnessReading::describe(K::tooShort), "too short to measure");
    EXPECT_EQ(LoudnessReading::describe(K::notMeasured), "not measured");
}
