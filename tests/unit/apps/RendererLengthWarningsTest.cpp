// Files that play less than they claim, or nothing from their stored cue: the warning says what
// really plays and what the file claims. Intact files in formats the readers do not decode are
// called unsupported, not damaged.
#include "RendererProcess.h"
#include "common/PluginFolder.h"
#include "media/SettingsStore.h"
#include "render/TrackFileCheck.h"
#include "support/AudioFixtures.h"
#include "support/FileFixtures.h"
#include "support/SndfileFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Noise makes the encoder spend bits, so that the Ogg file spans many pages and a cut one still
// holds whole pages.
float noisyTone(int, juce::int64 index)
{
    const auto hash = (juce::uint32)index * 2654435761u;
    return 0.3f * (float)std::sin(0.0627 * (double)index) + 0.2f * ((float)(hash >> 16) / 65536.0f - 0.5f);
}

bool cutTo(const juce::File& file, int percent)
{
    auto bytes = fixtures::bytesOf(file);
    bytes.setSize(bytes.getSize() * (size_t)percent / 100);
    return file.replaceWithData(bytes.getData(), bytes.getSize());
}

// A WAV header of the given format tag and sample size, with `dataBytes` of silence.
juce::MemoryBlock wavWithFormat(int tag, int bits, int blockAlign, int dataBytes, bool extensible = false)
{
    juce::MemoryOutputStream out;
    const auto fmtSize = extensible ? 40 : 16;
    out.write("RIFF", 4);
    out.writeInt(4 + 8 + fmtSize + 8 + dataBytes);
    out.write("WAVEfmt ", 8);
    out.writeInt(fmtSize);
    out.writeShort((short)(extensible ? 0xfffe : tag));
    out.writeShort(1);
    out.writeInt(8000);
    out.writeInt(8000 * blockAlign);
    out.writeShort((short)blockAlign);
    out.writeShort((short)bits);
    if (extensible)
    {
        out.writeShort(22);
        out.writeShort((short)bits);
        out.writeInt(4);
        out.writeInt(tag); // the sub-format GUID: the tag, then KSDATAFORMAT's tail
        const unsigned char tail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                        0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};
        out.write(tail, sizeof(tail));
    }
    out.write("data", 4);
    out.writeInt(dataBytes);
    for (int i = 0; i < dataBytes; ++i)
        out.writeByte(0);
    return out.getMemoryBlock();
}

// One second of 16-bit stereo at 44.1 kHz in an RF64 file whose ds64 chunk claims 2^62 bytes.
juce::MemoryBlock rf64ClaimingExabytes()
{
    juce::MemoryOutputStream out;
    out.write("RF64", 4);
    out.writeInt(-1);
    out.write("WAVEds64", 8);
    out.writeInt(28);
    out.writeInt64((juce::int64)1 << 62);
    out.writeInt64((juce::int64)1 << 62);
    out.writeInt64(((juce::int64)1 << 62) / 4);
    out.writeInt(0);
    out.write("fmt ", 4);
    out.writeInt(16);
    out.writeShort(1);
    out.writeShort(2);
    out.writeInt(44100);
    out.writeInt(44100 * 4);
    out.writeShort(4);
    out.writeShort(16);
    out.write("data", 4);
    out.writeInt(-1);
    for (int i = 0; i < 44100 * 2; ++i)
        out.writeShort((short)(i % 2000));
    return out.getMemoryBlock();
}
} // namespace

TEST(RendererLengthWarnings, SayWhatReallyPlaysAndWhatTheFileClaims)
{
    fixtures::TempFolder folder;
    const auto flac = folder.file("cut.flac");
    const auto ogg = folder.file("cut.ogg");
    for (const auto& file : {flac, ogg})
    {
        ASSERT_TRUE(fixtures::writeCompressedFile(file, 44100.0, 1, 3 * 44100, noisyTone));
        ASSERT_TRUE(cutTo(file, 90));
    }
    const auto rf64 = folder.file("huge.wav");
    const auto rf64Bytes = rf64ClaimingExabytes();
    ASSERT_TRUE(rf64.replaceWithData(rf64Bytes.getData(), rf64Bytes.getSize()));
    const auto cued = folder.file("cued.wav");
    ASSERT_TRUE(fixtures::writeAudioFile(cued, 44100.0, 1, 44100, fixtures::constant(0.25f)));
    {
        SettingsStore store;
        store.store(SettingsStore::keyForPath(cued.getFullPathName()), cued.getFullPathName(),
                    {5.0f, 0.0f, 0.0f});
        ASSERT_TRUE(store.save(PluginFolder::getSettingsStoreFile()));
    }
    const auto playsOf = [](const juce::File& file)
    { return TrackFileCheck::seconds(fixtures::decodeWithSndfile(file).getNumSamples() / 44100.0); };

    const std::pair<juce::File, juce::String> expected[] = {
        {flac, "truncated: plays " + playsOf(flac) + " s of the 3 s its header declares"},
        {ogg, "truncated: plays " + playsOf(ogg) + " s; the end of the file is missing"},
        {rf64, "truncated: plays 1 s of the " +
                   TrackFileCheck::seconds((double)((juce::int64)1 << 60) / 44100.0) +
                   " s its header declares"},
        {cued, "its stored cue point at 5 s lies past its end at 1 s: it plays nothing"},
    };
    juce::StringArray arguments;
    for (const auto& [file, warning] : expected)
        arguments.add(file.getFullPathName());
    arguments.addArray({"-o", folder.file("out.wav").getFullPathName()});
    const auto run = runRenderer(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    for (const auto& [file, warning] : expected)
        EXPECT_TRUE(run.output.contains("warning: " + file.getFullPathName() + ": " + warning))
            << file.getFileName() << ": " << run.output;
    // It does play nothing: at most the one block in which the engine finds it at its end.
    const auto alone = runRenderer(
        {cued.getFullPathName(), "--gap", "0", "--json", "-o", folder.file("alone.wav").getFullPathName()});
    const auto json = juce::JSON::parse(alone.output.substring(alone.output.indexOfChar('{')));
    EXPECT_LE((int)json["length_samples"], 512) << alone.output;
}

TEST(RendererLengthWarnings, CallsIntactFilesInFormatsNotDecodedUnsupported)
{
    fixtures::TempFolder folder;
    struct Case
    {
        const char* fileName;
        juce::MemoryBlock bytes;
        juce::String reason;
    };
    const Case cases[] = {
        {"double.wav", wavWithFormat(3, 64, 8, 800), "unsupported format (64-bit floating point)"},
        {"double-extensible.wav", wavWithFormat(3, 64, 8, 800, true),
         "unsupported format (64-bit floating point)"},
        {"alaw.wav", wavWithFormat(6, 8, 1, 800), "unsupported format (A-law)"},
        {"ulaw.wav", wavWithFormat(7, 8, 1, 800),
         juce::String::fromUTF8("unsupported format (\xc2\xb5-law)")},
        {"msadpcm.wav", wavWithFormat(2, 4, 256, 1024), "unsupported format (Microsoft ADPCM)"},
        {"imaadpcm.wav", wavWithFormat(0x11, 4, 256, 1024), "unsupported format (IMA ADPCM)"},
        // Not a format we can name: still a broken header as far as we can tell.
        {"twelve.wav", wavWithFormat(1, 12, 2, 800),
         "damaged: its header is broken or its sample format is not supported"},
    };
    juce::StringArray arguments;
    for (const auto& c : cases)
    {
        const auto file = folder.file(c.fileName);
        ASSERT_TRUE(file.replaceWithData(c.bytes.getData(), c.bytes.getSize()));
        arguments.add(file.getFullPathName());
    }
    arguments.addArray({"-o", folder.file("out.wav").getFullPathName()});
    const auto run = runRenderer(arguments);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    for (const auto& c : cases)
        EXPECT_TRUE(run.output.contains("skipped: " + folder.file(c.fileName).getFullPathName() + " (" +
                                        c.reason + ")"))
            << c.fileName << ": " << run.output;
}

TEST(TrackFileCheck, LengthWarningTellsOnlyWhatTheDeclarationShows)
{
    using D = TrackFileCheck::Declared;
    struct Case
    {
        D kind;
        juce::int64 plays, declared;
        const char* warning;
    };
    const Case cases[] = {
        {D::exact, 44100, 44100, ""},
        {D::exact, 44100, 88200, "truncated: plays 1 s of the 2 s its header declares"},
        {D::exact, 44100, -1, ""},
        {D::exact, 88200, 44100, ""},
        {D::missingEnd, 22050, -1, "truncated: plays 0.5 s; the end of the file is missing"},
        {D::missingEnd, 22050, 22050, ""},
        {D::estimate, 22050, 44100, ""},
        {D::estimate, 22050, -1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrackFileCheck::lengthWarning(c.kind, c.plays, c.declared, 44100.0),
                  juce::String(c.warning))
            << (int)c.kind << " " << c.plays << " " << c.declared;
}

// A stored loop whose B lies at or before its A has no length: with --loop the track repeats whole,
// as with no loop points, and the report says why (it used to repeat one block from A: a buzz).
TEST(RendererLengthWarnings, ALoopWithNoLengthPlaysAsNoLoopAndIsWarnedAbout)
{
    fixtures::TempFolder folder;
    const auto looped = folder.file("looped.wav");
    const auto length = 44100;
    ASSERT_TRUE(fixtures::writeAudioFile(looped, 44100.0, 1, length, fixtures::ramp(length), 32));
    {
        SettingsStore store;
        store.store(SettingsStore::keyForPath(looped.getFullPathName()), looped.getFullPathName(),
                    {0.0f, 0.6f, 0.3f});
        ASSERT_TRUE(store.save(PluginFolder::getSettingsStoreFile()));
    }
    const auto output = folder.file("out.wav");
    const auto run = runRenderer({looped.getFullPathName(), "--loop", "--max-duration", "2", "--rate",
                                  "44100", "--bits", "32", "--gap", "0", "-o", output.getFullPathName()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(
        run.output.contains("warning: " + looped.getFullPathName() +
                            ": its stored loop from 0.6 s to 0.3 s has no length: it plays as no loop"))
        << run.output;

    const auto heard = fixtures::decodeWithSndfile(output);
    const auto file = fixtures::decodeWithSndfile(looped);
    ASSERT_EQ(heard.getNumSamples(), 2 * length);
    int differing = 0;
    for (int i = 0; i < heard.getNumSamples(); ++i)
        differing += heard.getSample(0, i) != file.getSample(0, i % length) ? 1 : 0;
    EXPECT_EQ(differing, 0);
}

// A fade longer than its track shortens to fit instead of keeping the track near silence, and the
// report says so.
TEST(RendererLengthWarnings, FadesLongerThanTheTrackAreShortenedToFitAndWarnedAbout)
{
    fixtures::TempFolder folder;
    const auto track = folder.file("short.wav");
    ASSERT_TRUE(fixtures::writeAudioFile(track, 44100.0, 1, 44100, fixtures::constant(0.5f), 32));
    const auto output = folder.file("out.wav");
    const auto run = runRenderer({track.getFullPathName(), "--fade-out", "3600", "--rate", "44100", "--bits",
                                  "32", "--gap", "0", "-o", output.getFullPathName()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.output.contains("warning: " + track.getFullPathName() +
                                    ": its fades (0 s in, 3600 s out) are longer than the 1 s it plays: they "
                                    "are shortened to 0 s and 1 s"))
        << run.output;
    // A one-second fade-out over the whole track: a quarter in, the equal-power curve is at
    // sin(0.75 * pi / 2) of the level; an hour's fade would have it at a ten-thousandth.
    const auto heard = fixtures::decodeWithSndfile(output);
    ASSERT_EQ(heard.getNumSamples(), 44100);
    EXPECT_NEAR(heard.getSample(0, 11025), 0.5f * std::sin(0.75f * juce::MathConstants<float>::halfPi),
                0.01f);
}

// Three tracks of 1 s under a crossfade of 10 s: each join is kept to 0.5 s (half a track), so every
// track is heard at its level once, the report and the JSON say so, and the tracks start where the
// shortened joins put them.
TEST(RendererLengthWarnings, ACrossfadeLongerThanTheTracksIsShortenedAndWarnedAbout)
{
    fixtures::TempFolder folder;
    juce::StringArray arguments;
    const float levels[] = {0.25f, 0.5f, 0.75f};
    for (int t = 0; t < 3; ++t)
    {
        const auto track = folder.file("track" + juce::String(t) + ".wav");
        ASSERT_TRUE(fixtures::writeAudioFile(track, 44100.0, 1, 44100, fixtures::constant(levels[t]), 32));
        arguments.add(track.getFullPathName());
    }
    const auto output = folder.file("out.wav");
    arguments.addArray(
        {"--crossfade", "10", "--rate", "44100", "--bits", "32", "--json", "-o", output.getFullPathName()});
    const auto run = runRenderer(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const auto report = jsonIn(run.output);
    ASSERT_TRUE(report.isObject()) << run.output;
    int shortened = 0;
    for (const auto& warning : *report["warnings"].getArray())
        shortened += warning["text"].toString() ==
                     "the crossfade of 10 s from the track before is longer than "
                     "half of what one of the two plays: it is shortened to 0.5 s";
    EXPECT_EQ(shortened, 2) << run.output;
    const auto& tracks = *report["tracks"].getArray();
    ASSERT_EQ(tracks.size(), 3);
    for (int t = 0; t < 3; ++t)
        EXPECT_EQ((juce::int64)tracks[t]["start_samples"], t * 22050) << "track " << t;

    // Each track is alone at its level at its middle (the joins take its halves).
    const auto heard = fixtures::decodeWithSndfile(output);
    ASSERT_EQ(heard.getNumSamples(), 2 * 44100);
    for (int t = 0; t < 3; ++t)
    {
        const auto middle = t == 2 ? 3 * 22050 : t * 22050 + 22050;
        EXPECT_NEAR(heard.getSample(0, t == 0 ? 0 : middle), levels[t], 1.0e-3f) << "track " << t;
    }
}
