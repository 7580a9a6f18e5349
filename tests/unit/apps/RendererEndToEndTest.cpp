// Runs the built reelbox-render program as a user would, in the test's sandboxed HOME.
#include "RendererProcess.h"
#include "common/PluginFolder.h"
#include "media/SettingsStore.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace
{
// Builds a playlist root with one file child per track, holding its full path in array order, and
// writes it. The write's result is not checked, so a failed write shows up later as an error from
// the renderer.
juce::File writePlaylist(const juce::File& file, const juce::Array<juce::File>& tracks)
{
    juce::XmlElement playlist("playlist");
    for (const auto& track : tracks)
        playlist.createNewChildElement("file")->setAttribute("name", track.getFullPathName());
    playlist.writeTo(file);
    return file;
}

// Loads the existing store before adding the entry so that other entries survive the save. The cue
// goes in the first of the three stored values, and the other two are zero.
void storeCue(const juce::File& track, float cue)
{
    SettingsStore store;
    store.load(PluginFolder::getSettingsStoreFile());
    store.store(SettingsStore::keyForPath(track.getFullPathName()), track.getFullPathName(),
                {cue, 0.0f, 0.0f});
    // On failure this ASSERT only leaves the helper. The test is marked failed but keeps running.
    ASSERT_TRUE(store.save(PluginFolder::getSettingsStoreFile()));
}

// The true argument hands the stream to the reader. Callers check the result for null before
// reading.
std::unique_ptr<juce::AudioFormatReader> openWav(const juce::File& file)
{
    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatReader>(
        wav.createReaderFor(file.createInputStream().release(), true));
}

// The first sample index at or after `from` whose left-channel level is near `level`.
juce::int64 findLevel(const juce::AudioBuffer<float>& audio, float level, juce::int64 from)
{
    // Scans forward from `from` with an absolute tolerance, so level 0.5 matches anything in
    // (0.49, 0.51). Returns -1 when no sample matches.
    for (auto i = from; i < audio.getNumSamples(); ++i)
        if (std::abs(audio.getSample(0, (int)i) - level) < 0.01f)
            return i;
    return -1;
}
} // namespace

TEST(Renderer, PlaysEachTrackFromItsCueWithGaps)
{
    fixtures::TempFolder folder;
    constexpr double fileRate = 44100.0;
    constexpr int outRate = 48000;
    constexpr int block = 512;
    constexpr double gap = 0.25;

    struct Track
    {
        const char* name;
        float level;
        double seconds;
        float cue;
    };
    // Each track has its own steady level, so the level found in the output tells which track is
    // playing. The 0.5 s cue on two.wav skips its first half second.
    const Track tracks[] = {
        {"one.wav", 0.25f, 1.0, 0.0f}, {"two.wav", 0.5f, 1.5, 0.5f}, {"three.aif", 0.75f, 0.8, 0.0f}};

    juce::Array<juce::File> files;
    for (const auto& track : tracks)
    {
        const auto file = folder.file(track.name);
        // Length in frames is seconds times the file rate, for example 1.5 × 44100 = 66150 for
        // two.wav.
        ASSERT_TRUE(fixtures::writeAudioFile(file, fileRate, 2, (juce::int64)(track.seconds * fileRate),
                                             fixtures::constant(track.level)));
        files.add(file);
    }
    // Only the second track gets a stored cue; the others play from their start.
    storeCue(files[1], tracks[1].cue);

    const auto playlist = writePlaylist(folder.file("show.xml"), files);
    const auto output = folder.file("show.wav");
    const auto run = runRenderer({playlist.getFullPathName(), "-o", output.getFullPathName(), "--rate",
                                  juce::String(outRate), "--block", juce::String(block), "--gap",
                                  juce::String(gap), "--bits", "32"});
    ASSERT_EQ(run.exitCode, 0) << run.output;

    auto reader = openWav(output);
    ASSERT_NE(reader, nullptr);
    juce::AudioBuffer<float> audio(2, (int)reader->lengthInSamples);
    reader->read(&audio, 0, audio.getNumSamples(), 0, true, true);

    double expectedSeconds = 0.0;
    juce::int64 from = 0;
    for (const auto& track : tracks)
    {
        // Expected starts at 48000 Hz: one.wav at 0, two.wav at 1.0 + 0.25 = 1.25 s (60000), and
        // three.aif at 1.25 + (1.5 − 0.5) + 0.25 = 2.5 s (120000).
        const auto expectedStart = (juce::int64)(expectedSeconds * outRate);
        const auto start = findLevel(audio, track.level, from);
        ASSERT_GE(start, 0) << track.name << " never heard";
        // The engine decides once per block: one block of slack per track so far, plus the
        // resampler's settling at the start.
        EXPECT_NEAR((double)start, (double)expectedStart, block * 3.0) << track.name;
        // Each track adds what is heard of it, its length minus its cue, plus the gap that follows
        // it.
        expectedSeconds += track.seconds - track.cue + gap;
        // The next search starts after this track's start, so it cannot match audio earlier in the
        // file.
        from = start + 1;
    }

    // The last track is followed by its gap too: 2.5 + 0.8 + 0.25 = 3.55 s, about 170400 samples.
    EXPECT_NEAR((double)reader->lengthInSamples, expectedSeconds * outRate, block * 3.0);
}

// --quality picks the converter for a file at another rate: High (the default) and Very high follow
// the file's tone closely, Standard (linear interpolation) audibly less; each render of the same
// input is the same file, byte for byte.
TEST(Renderer, QualityChoosesTheConverterAndRendersRepeatExactly)
{
    fixtures::TempFolder folder;
    constexpr double fileRate = 44100.0;
    constexpr double outRate = 48000.0;
    // At 5000 Hz a 44100 Hz file has under nine samples per cycle, so linear interpolation strays
    // far from the tone while the finer converters do not.
    constexpr double frequency = 5000.0;
    const auto track = folder.file("tone.wav");
    const auto toneAt = [](double time)
    { return 0.5 * std::sin(juce::MathConstants<double>::twoPi * frequency * time); };
    ASSERT_TRUE(fixtures::writeAudioFile(
        track, fileRate, 2, 44100, [&](int, juce::int64 i) { return (float)toneAt((double)i / fileRate); },
        32));

    // The largest difference from the tone over the middle of the track, and the file's bytes.
    const auto render = [&](const juce::String& name, const juce::StringArray& quality)
    {
        const auto output = folder.file(name + ".wav");
        auto arguments = juce::StringArray{track.getFullPathName(),
                                           "-o",
                                           output.getFullPathName(),
                                           "--rate",
                                           "48000",
                                           "--bits",
                                           "32",
                                           "--gap",
                                           "0"};
        arguments.addArray(quality);
        const auto run = runRenderer(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        auto reader = openWav(output);
        double worst = 0.0;
        if (reader != nullptr)
        {
            juce::AudioBuffer<float> audio(2, (int)reader->lengthInSamples);
            reader->read(&audio, 0, audio.getNumSamples(), 0, true, true);
            // Compares frames 4800 to 43200, that is 0.1 s to 0.9 s at 48000 Hz, which leaves out
            // the converter's transients at both ends. With gap 0 the tone starts at frame 0, so
            // toneAt(i / outRate) is the expected value.
            for (int i = 4800; i < 43200 && i < audio.getNumSamples(); ++i)
                worst = std::max(worst, std::abs(audio.getSample(0, i) - toneAt(i / outRate)));
        }
        juce::MemoryBlock bytes;
        output.loadFileAsData(bytes);
        // If the output cannot be opened, worst stays 0. The exit-code expectation above is then
        // what reports the failure.
        return std::make_pair(worst, bytes);
    };

    const auto byDefault = render("default", {});
    const auto high = render("high", {"--quality", "high"});
    // "HIGH" in capitals must give the same bytes as "high", so the option's value is matched
    // regardless of case.
    const auto highAgain = render("high-again", {"--quality", "HIGH"});
    const auto veryHigh = render("very-high", {"--quality", "very-high"});
    const auto standard = render("standard", {"--quality", "standard"});

    EXPECT_LT(high.first, 1e-4);
    EXPECT_LT(veryHigh.first, 1e-4);
    EXPECT_GT(standard.first, 1e-2);
    // 48000 frames × 2 channels × 4 bytes = 384000, so the file holds at least one second of
    // 32-bit stereo.
    EXPECT_GT(high.second.getSize(), 48000u * 8);
    EXPECT_TRUE(byDefault.second == high.second);
    EXPECT_TRUE(highAgain.second == high.second);
    // Very high passes the same accuracy bound but must produce different bytes, so it is really
    // another converter.
    EXPECT_FALSE(veryHigh.second == high.second);
}

TEST(Renderer, SkipsAndNamesATrackThatCannotBeRead)
{
    fixtures::TempFolder folder;
    const auto good = folder.file("good.wav");
    ASSERT_TRUE(fixtures::writeAudioFile(good, 44100.0, 1, 22050, fixtures::constant(0.5f)));
    const auto missing = folder.file("missing.wav");
    const auto damaged = folder.file("damaged.wav");
    // The file exists but holds text, which tests the unreadable case apart from the missing one.
    damaged.replaceWithText("this is not audio");

    const auto output = folder.file("out.wav");
    const auto run = runRenderer({good.getFullPathName(), missing.getFullPathName(),
                                  damaged.getFullPathName(), "-o", output.getFullPathName()});
    // The render still succeeds, because one readable track remains.
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.output.contains("skipped: " + missing.getFullPathName())) << run.output;
    EXPECT_TRUE(run.output.contains("skipped: " + damaged.getFullPathName())) << run.output;
    EXPECT_TRUE(output.existsAsFile());
}

TEST(Renderer, RejectsBadInputWithOneLineAndNoOutput)
{
    fixtures::TempFolder folder;
    const auto track = folder.file("a.wav");
    ASSERT_TRUE(fixtures::writeAudioFile(track, 44100.0, 1, 4410, fixtures::constant(0.5f)));
    const auto malformed = folder.file("broken.xml");
    malformed.replaceWithText("<playlist><file name=");
    const auto otherRoot = folder.file("other.xml");
    // The XML parses, but its root is not playlist.
    otherRoot.replaceWithText("<songs><file name=\"" + track.getFullPathName() + "\"/></songs>");
    const auto output = folder.file("out.wav");

    struct Case
    {
        const char* name;
        juce::StringArray arguments;
        const char* message;
    };
    const Case cases[] = {
        {"missing playlist", {folder.file("nope.xml").getFullPathName()}, "playlist not found"},
        {"malformed playlist", {malformed.getFullPathName()}, "not a playlist"},
        {"another root", {otherRoot.getFullPathName()}, "not a playlist"},
        {"missing output folder",
         {track.getFullPathName(), "-o", folder.file("no/such/folder/out.wav").getFullPathName()},
         "output folder does not exist"},
        {"rate out of range", {track.getFullPathName(), "--rate", "1000"}, "--rate must be between"},
        {"block out of range", {track.getFullPathName(), "--block", "9000"}, "--block must be between"},
        {"gap out of range", {track.getFullPathName(), "--gap", "61"}, "--gap must be between"},
        {"gain out of range", {track.getFullPathName(), "--gain", "11"}, "--gain must be between"},
        {"bits", {track.getFullPathName(), "--bits", "20"}, "--bits must be"},
        {"unknown quality", {track.getFullPathName(), "--quality", "best"}, "--quality must be"},
        {"loop without end", {track.getFullPathName(), "--loop"}, "--max-duration"},
        {"plot not a PNG",
         {track.getFullPathName(), "--plot", folder.file("plot.jpg").getFullPathName()},
         "--plot writes a PNG"},
        {"plot over the output",
         {track.getFullPathName(), "-o", folder.file("out.png").getFullPathName(), "--plot",
          folder.file("out.png").getFullPathName()},
         "name the same file"},
        {"plot folder missing",
         {track.getFullPathName(), "--plot", folder.file("no/such/plot.png").getFullPathName()},
         "plot folder does not exist"},
        {"no input", {}, "nothing to render"},
        {"only unreadable tracks", {folder.file("gone.wav").getFullPathName()}, "no readable tracks"},
    };

    for (const auto& c : cases)
    {
        auto arguments = c.arguments;
        // Cases without their own -o write to out.wav, which the check below expects never to
        // appear.
        if (!arguments.contains("-o"))
            arguments.addArray({"-o", output.getFullPathName()});
        const auto run = runRenderer(arguments);
        EXPECT_NE(run.exitCode, 0) << c.name;
        EXPECT_TRUE(run.output.contains(c.message)) << c.name << ": " << run.output;
        EXPECT_TRUE(run.output.contains("error: ")) << c.name;
        EXPECT_FALSE(output.exists()) << c.name;
        // Nothing half-written next to it either.
        EXPECT_EQ(folder.folder.getNumberOfChildFiles(juce::File::findFiles, "*.wav*"), 1) << c.name;
    }
}

TEST(Renderer, StopsAtTheMaximumDurationInLoopMode)
{
    fixtures::TempFolder folder;
    const auto track = folder.file("loop.wav");
    ASSERT_TRUE(fixtures::writeAudioFile(track, 44100.0, 2, 44100, fixtures::constant(0.5f)));
    const auto output = folder.file("loop-out.wav");
    const auto run = runRenderer({track.getFullPathName(), "--loop", "--max-duration", "3.5", "--rate",
                                  "44100", "-o", output.getFullPathName()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto reader = openWav(output);
    ASSERT_NE(reader, nullptr);
    // 3.5 × 44100 = 154350 frames. The one-second track repeats and is cut mid-way, and the output
    // rate equals the file rate, so the count is exact.
    EXPECT_EQ(reader->lengthInSamples, (juce::int64)(3.5 * 44100));
}
