// What the renderer tells the user: every file that does not play and why, files that play only
// in part, clipping, and the files it leaves behind.
#include "RendererProcess.h"
#include "support/AudioFixtures.h"
#include "support/FileFixtures.h"
#include "support/SndfileFixtures.h"

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace
{
// The reader is created with true, so it deletes the released stream itself.
std::unique_ptr<juce::AudioFormatReader> openWav(const juce::File& file)
{
    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatReader>(
        wav.createReaderFor(file.createInputStream().release(), true));
}
} // namespace

// Builds one input for each reason the renderer gives for skipping one, plus a good track, and
// renders them both through a playlist and as plain file arguments.
TEST(RendererReport, NamesEveryInputThatDoesNotPlayWithItsReason)
{
    fixtures::TempFolder folder;
    const auto good = folder.file("good.wav");
    ASSERT_TRUE(fixtures::writeAudioFile(good, 44100.0, 1, 4410, fixtures::constant(0.5f)));
    const auto mp3 = folder.file("song.mp3");
    // Bytes that only begin like an ID3 tag: the expected reason says damaged, not unsupported.
    ASSERT_TRUE(mp3.replaceWithText("ID3 not really"));
    const auto m4a = folder.file("song.m4a");
    // Valid WAV content under an .m4a name is still expected as "not a supported audio file", as
    // is the .bak copy below.
    ASSERT_TRUE(good.copyFileTo(m4a));
    const auto backup = folder.file("good.wav.bak");
    ASSERT_TRUE(good.copyFileTo(backup));
    const auto text = folder.file("text.wav");
    ASSERT_TRUE(text.replaceWithText("this is not audio"));
    const auto empty = folder.file("empty.aif");
    ASSERT_TRUE(empty.create().wasOk());
    const auto subfolder = folder.file("sub");
    ASSERT_TRUE(subfolder.createDirectory());
    // A WAV header whose format chunk asks for 12-bit samples.
    const auto odd = folder.file("odd.wav");
    {
        // The RIFF size of 44 counts everything after its own 8 bytes: "WAVE" (4), the format
        // chunk (8 + 16) and the data chunk (8 + 8).
        juce::MemoryOutputStream bytes;
        bytes.write("RIFF", 4);
        bytes.writeInt(36 + 8);
        bytes.write("WAVEfmt ", 8);
        bytes.writeInt(16);
        // Format 1 (PCM) and 1 channel, followed by 44100 Hz, 88200 bytes per second, a block of 2
        // bytes and the 12 bits per sample.
        for (const int value : {1, 1})
            bytes.writeShort((short)value);
        bytes.writeInt(44100);
        bytes.writeInt(44100 * 2);
        bytes.writeShort(2);
        bytes.writeShort(12);
        bytes.write("data", 4);
        bytes.writeInt(8);
        // Eight zero bytes, matching the data chunk's declared size.
        bytes.writeInt64(0);
        ASSERT_TRUE(odd.replaceWithData(bytes.getData(), bytes.getDataSize()));
    }
    const auto missing = folder.file("missing.wav");

    // Each reason is the exact text expected in parentheses after "skipped: " and the file's path.
    const std::pair<juce::File, juce::String> expected[] = {
        {m4a, "not a supported audio file"},
        {mp3, "damaged: not a readable FLAC, Ogg Vorbis, Opus or MP3 file"},
        {backup, "not a supported audio file"},
        {missing, "not found"},
        {text, "damaged: no WAV or AIFF data inside"},
        {empty, "damaged: the file is empty"},
        {odd, "damaged: its header is broken or its sample format is not supported"},
        {subfolder, "not a regular file"},
    };
    // The good track comes first, so the second case can drop it by starting at paths.begin() + 1.
    juce::StringArray paths{good.getFullPathName()};
    for (const auto& [file, reason] : expected)
        paths.add(file.getFullPathName());
    const auto playlist = fixtures::writePlaylist(folder.file("show.xml"), paths);
    const auto output = folder.file("out.wav");

    struct Case
    {
        const char* name;
        juce::StringArray arguments;
        int exitCode;
    };
    // Exit code 0 when the good track plays, 1 when nothing does.
    const Case cases[] = {
        {"as a playlist", {playlist.getFullPathName()}, 0},
        // Without the good track: nothing plays, and the error still names every file.
        {"as files, none readable", juce::StringArray(paths.begin() + 1, paths.size() - 1), 1},
    };
    for (const auto& c : cases)
    {
        auto arguments = c.arguments;
        // The same output path is used by each case and deleted after it, so no run sees a file
        // from the run before.
        arguments.addArray({"-o", output.getFullPathName()});
        const auto run = runRenderer(arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << ": " << run.output;
        for (const auto& [file, reason] : expected)
        {
            if (file.isDirectory() && c.exitCode != 0)
                continue; // a folder given by name is scanned, not skipped
            EXPECT_TRUE(run.output.contains("skipped: " + file.getFullPathName() + " (" + reason + ")"))
                << c.name << ", " << file.getFileName() << ": " << run.output;
        }
        // This generic message must not appear: every failing input gets its own reason.
        EXPECT_FALSE(run.output.contains("cannot be read as WAV or AIFF")) << c.name;
        if (c.exitCode != 0)
        {
            EXPECT_TRUE(run.output.contains("no readable tracks to render")) << run.output;
        }
        output.deleteFile();
    }
}

// Tracks shorter than an overlap, or shorter than one engine block, still play in full and are
// never skipped.
TEST(RendererReport, ShortTracksAreNeverReportedAsUnopenable)
{
    fixtures::TempFolder folder;
    const auto one = folder.file("one.wav");
    const auto shortTrack = folder.file("short.wav");
    const auto blip = folder.file("blip.wav");
    ASSERT_TRUE(fixtures::writeAudioFile(one, 44100.0, 2, 44100, fixtures::constant(0.25f)));
    // 8820 frames is 0.2 s at 44100 Hz, so half of it is 4410 frames, the 0.1 s each join is
    // shortened to.
    ASSERT_TRUE(fixtures::writeAudioFile(shortTrack, 44100.0, 2, 8820, fixtures::constant(0.5f)));
    // Shorter than one block of the engine.
    ASSERT_TRUE(fixtures::writeAudioFile(blip, 44100.0, 2, 300, fixtures::constant(0.75f)));
    const auto output = folder.file("out.wav");

    struct Case
    {
        const char* name;
        juce::StringArray tracks;
        const char* gap;
        // Frames the tracks overlap by, all joins together; each join is kept to half the short
        // track (0.1 s) and warned about.
        juce::int64 overlapFrames;
    };
    // A gap of -0.5 s would overlap by 22050 frames; each join with the short track is cut to
    // 4410, and the middle case has two such joins.
    const Case cases[] = {
        {"a track shorter than a negative gap, last",
         {one.getFullPathName(), shortTrack.getFullPathName()},
         "-0.5",
         4410},
        {"a track shorter than a negative gap, between",
         {one.getFullPathName(), shortTrack.getFullPathName(), one.getFullPathName()},
         "-0.5",
         2 * 4410},
        {"a last track shorter than a block", {one.getFullPathName(), blip.getFullPathName()}, "0", 0},
    };
    for (const auto& c : cases)
    {
        auto arguments = c.tracks;
        // With --rate matching the tracks' 44100 Hz, the output's frame count compares directly
        // with theirs.
        arguments.addArray({"--gap", c.gap, "--rate", "44100", "-o", output.getFullPathName()});
        const auto run = runRenderer(arguments);
        ASSERT_EQ(run.exitCode, 0) << c.name << ": " << run.output;
        EXPECT_FALSE(run.output.contains("skipped")) << c.name << ": " << run.output;
        // One table row per track given, a track given twice counting twice.
        EXPECT_EQ(tableRows(run.output).size(), c.tracks.size()) << c.name << ": " << run.output;
        EXPECT_EQ(
            run.output.contains("(a gap below 0) from the track before is longer than half of what one of "
                                "the two plays: it is shortened to 0.1 s"),
            c.overlapFrames > 0)
            << c.name << ": " << run.output;
        // Every track plays whole, the short one too: the file lasts their lengths together, less
        // the overlaps.
        const auto samples = fixtures::decodeWithSndfile(output).getNumSamples();
        // In the middle case, 44100 + 8820 + 44100 - 8820 = 88200 frames; in the last, 44100 +
        // 300.
        juce::int64 expected = -c.overlapFrames;
        for (const auto& track : c.tracks)
            expected += fixtures::decodeWithSndfile(juce::File(track)).getNumSamples();
        EXPECT_EQ(samples, expected) << c.name;
    }
}

// A file whose data ends before its header says is warned about as truncated, and clipped samples
// are counted and a safe gain is suggested.
TEST(RendererReport, WarnsOfACutOffFileAndOfClipping)
{
    fixtures::TempFolder folder;
    // Three seconds declared, 0.11 s of samples present.
    const auto whole = folder.file("whole.wav");
    // Mono 16-bit, so each frame takes 2 bytes.
    ASSERT_TRUE(fixtures::writeAudioFile(whole, 44100.0, 1, 3 * 44100, fixtures::constant(0.25f), 16));
    const auto cut = folder.file("cut.wav");
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE(whole.loadFileAsData(bytes));
        // The header size is the file size less the 3 × 44100 × 2 sample bytes; keeping it plus
        // 4851 frames (0.11 × 44100) of 2 bytes leaves a header that still declares 3 s.
        const auto header = bytes.getSize() - 3 * 44100 * 2;
        ASSERT_TRUE(cut.replaceWithData(bytes.getData(), header + (size_t)(0.11 * 44100) * 2));
    }
    const auto loud = folder.file("loud.wav");
    ASSERT_TRUE(fixtures::writeAudioFile(loud, 44100.0, 2, 4410, fixtures::constant(0.9f)));
    const auto output = folder.file("out.wav");

    auto run = runRenderer({cut.getFullPathName(), "-o", output.getFullPathName()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.output.contains("warning: " + cut.getFullPathName() +
                                    ": truncated: plays 0.11 s of the 3 s its header declares"))
        << run.output;
    // At 0.25 the truncated track has nothing to clip.
    EXPECT_FALSE(run.output.contains("clipped")) << run.output;

    // +6 dB takes 0.9 to 1.8: every sample of the track clips, none of the gap.
    run = runRenderer({loud.getFullPathName(), "--gain", "6", "--rate", "44100", "--bits", "16", "-o",
                       output.getFullPathName()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // 0.9 is the largest tenth of a dB that keeps 0.9 below full scale: 0.9 × 10^(0.9/20) ≈ 0.998,
    // while 1.0 dB gives ≈ 1.01.
    EXPECT_TRUE(run.output.contains("dBFS): lower --gain to 0.9 dB or less")) << run.output;

    auto reader = openWav(output);
    ASSERT_NE(reader, nullptr);
    juce::AudioBuffer<float> audio(2, (int)reader->lengthInSamples);
    reader->read(&audio, 0, audio.getNumSamples(), 0, true, true);
    int atFullScale = 0;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            atFullScale += std::abs(audio.getSample(channel, i)) > 0.9999f ? 1 : 0;
    // The track alone gives 2 × 4410 = 8820 clipped samples; more than 8000 must reach full scale.
    EXPECT_GT(atFullScale, 2 * 4000);
    // The warning's count must equal the count found in the written file.
    EXPECT_TRUE(run.output.contains("warning: " + juce::String(atFullScale) + " samples clipped"))
        << run.output;
}

// The output written into the folder being played is never played by the same run, and a render
// killed midway leaves no visible file a later scan would pick up.
TEST(RendererReport, LeavesNoVisibleFileBehindAndNeverPlaysItsOwnOutput)
{
    fixtures::TempFolder folder;
    const auto album = folder.file("album");
    ASSERT_TRUE(album.createDirectory());
    for (const auto* name : {"a.wav", "b.wav"})
        ASSERT_TRUE(
            fixtures::writeAudioFile(album.getChildFile(name), 44100.0, 2, 22050, fixtures::constant(0.5f)));
    // The output sits inside the scanned folder, so the second run finds the first run's set.wav
    // there.
    const auto output = album.getChildFile("set.wav");

    // Written into the folder it plays, twice: the second run plays the same two tracks.
    for (int runNumber = 1; runNumber <= 2; ++runNumber)
    {
        const auto run = runRenderer({album.getFullPathName(), "-o", output.getFullPathName()});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(tableRows(run.output).size(), 2) << "run " << runNumber << ": " << run.output;
        // The name followed by two spaces would be a table row for the output file.
        EXPECT_FALSE(run.output.contains("set.wav  ")) << run.output;
    }

    // Killed outright mid-render, it can leave only a hidden file, which no scan plays.
    const auto killedOutput = album.getChildFile("killed.wav");
    {
        // Looping for up to 36000 s keeps the render going until the kill.
        RendererProcess process({album.getChildFile("a.wav").getFullPathName(), "--loop", "--max-duration",
                                 "36000", "-o", killedOutput.getFullPathName()});
        // Waiting for "rendered" lets the kill land during the render rather than before it
        // starts.
        ASSERT_TRUE(process.waitForOutput("rendered", 20000)) << process.output();
        process.sendSignal(SIGKILL);
        ASSERT_TRUE(process.waitForExit(10000));
    }
    juce::StringArray visible;
    for (const auto& entry : juce::RangedDirectoryIterator(album, false, "*", juce::File::findFiles))
        if (!entry.isHidden())
            visible.add(entry.getFile().getFileName());
    // A case-sensitive sort, so the comparison does not depend on the iterator's order.
    visible.sort(false);
    EXPECT_EQ(visible, juce::StringArray({"a.wav", "b.wav", "set.wav"}));

    // This output lies outside the album, so the scan sees only what the earlier runs left there.
    const auto run = runRenderer({album.getFullPathName(), "-o", folder.file("next.wav").getFullPathName()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(tableRows(run.output).size(), 3) << run.output; // a, b and the earlier set.wav
}

// The same two tracks listed as M3U and as PLS must render byte for byte as the XML playlist does,
// with the URL entry in each list skipped and named.
TEST(RendererReport, PlaysM3uAndPlsListsAsTheSameXmlPlaylistAndNamesTheirUrls)
{
    fixtures::TempFolder folder;
    const auto one = folder.file("music/one.wav");
    const auto two = folder.file("music/two.aif");
    ASSERT_TRUE(one.getParentDirectory().createDirectory());
    ASSERT_TRUE(fixtures::writeAudioFile(one, 44100.0, 2, 4410, fixtures::ramp(1000)));
    // Different rates and channel counts, so a mistake in order or in choice of track changes the
    // rendered bytes.
    ASSERT_TRUE(fixtures::writeAudioFile(two, 48000.0, 1, 9600, fixtures::sine(440.0, 48000.0)));
    const auto xml =
        fixtures::writePlaylist(folder.file("show.xml"), {one.getFullPathName(), two.getFullPathName()});
    const auto url = juce::String("http://radio.example/live");
    const auto m3u = folder.file("show.m3u");
    // The first entry is relative to the list's folder and the third is absolute; the #EXTM3U and
    // #EXTINF lines must not be taken as tracks.
    ASSERT_TRUE(m3u.replaceWithText("#EXTM3U\n#EXTINF:1,One\nmusic/one.wav\n" + url + "\n" +
                                    two.getFullPathName() + "\n"));
    const auto pls = folder.file("show.pls");
    // File2 comes before File1, so the entries must be played by their numbers for the bytes to
    // match.
    ASSERT_TRUE(
        pls.replaceWithText("[playlist]\nFile2=music/two.aif\nFile1=music/one.wav\nFile3=" + url + "\n"));

    const auto reference = folder.file("reference.wav");
    ASSERT_EQ(runRenderer({xml.getFullPathName(), "-o", reference.getFullPathName()}).exitCode, 0);
    const auto referenceBytes = fixtures::bytesOf(reference);
    // More than 44 bytes: the reference holds more than a bare WAV header.
    ASSERT_GT(referenceBytes.getSize(), (size_t)44);

    for (const auto& list : {m3u, pls})
    {
        const auto output = folder.file(list.getFileName() + ".wav");
        const auto run = runRenderer({list.getFullPathName(), "-o", output.getFullPathName()});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_TRUE(run.output.contains("skipped: " + url + " (a URL, not a file)")) << run.output;
        // Byte-for-byte equality covers order, resampling and format of the rendered file.
        EXPECT_EQ(fixtures::bytesOf(output), referenceBytes) << list.getFileName();
    }
}
