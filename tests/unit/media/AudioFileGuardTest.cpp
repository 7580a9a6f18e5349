/*
 * Tests AudioFileGuard::createCheckedReader, which opens a sound file through a JUCE
 * AudioFormatManager and returns either a reader or null. Helper functions build WAV and AIFF
 * files byte by byte from spec structs whose defaults describe a valid 1000-frame, 16-bit, stereo,
 * 44100 Hz file, so a case changes just the header field it is about. The fixture writes the bytes
 * into a temporary folder and opens them through the guard. Several tests also pass the same file
 * through PlaylistEntry::readFileInfo or TrackStream, to check that the length the guard reports
 * reaches the playlist and playback.
 */
#include "media/AudioFileGuard.h"
#include "engine/PlaylistEntry.h"
#include "streaming/TrackStream.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

namespace
{
// WAV and AIFF files built byte by byte, so every header field can be set to what a damaged or
// hostile file would hold.
struct WavSpec
{
    // 1 is the WAV format tag for integer PCM; the other tags used below pick formats the guard
    // must refuse.
    int formatTag = 1;
    int channels = 2;
    juce::uint32 sampleRate = 44100;
    int bitsPerSample = 16;
    int blockAlign = -1; // -1: channels × bits / 8
    int frames = 1000;
    juce::int64 declaredDataBytes = -1; // -1: the bytes written
    // These three flags drop a chunk, or move the format chunk after the samples.
    bool withFormat = true;
    bool withData = true;
    bool formatAfterData = false;
    juce::MemoryBlock chunkBeforeData; // written as it is, before the data chunk
};

// Exactly four bytes with no terminator, since chunk ids are fixed-width.
void putId(juce::MemoryOutputStream& out, const char* id)
{
    out.write(id, 4);
}

// Sample value of frame i, channel c: distinct per frame so that a read at the wrong offset shows.
short sampleValue(int frame, int channel)
{
    // Frame 503 gives 3521 on channel 0 and 4521 on channel 1; the modulo keeps every value below
    // a short's limit of 32767.
    return (short)((frame * 7 + channel * 1000) % 30000);
}

juce::MemoryBlock wavBytes(const WavSpec& spec)
{
    // The declared bytes per frame, with defaults 2 × 16 / 8 = 4; it shapes only the format chunk,
    // not the samples written.
    const int bytesPerFrame = spec.blockAlign >= 0 ? spec.blockAlign : spec.channels * spec.bitsPerSample / 8;
    juce::MemoryOutputStream body;
    putId(body, "WAVE");

    const auto writeFormat = [&]
    {
        putId(body, "fmt ");
        body.writeInt(16);
        body.writeShort((short)spec.formatTag);
        body.writeShort((short)spec.channels);
        body.writeInt((int)spec.sampleRate);
        // The byte rate, computed in 64 bits and then cut to 32, so an absurd rate wraps rather
        // than overflowing int.
        body.writeInt((int)(juce::uint32)((juce::int64)spec.sampleRate * bytesPerFrame));
        body.writeShort((short)bytesPerFrame);
        body.writeShort((short)spec.bitsPerSample);
    };

    if (spec.withFormat && !spec.formatAfterData)
        writeFormat();
    // Written after the format chunk, or straight after "WAVE" when the format comes last; empty
    // by default.
    body.write(spec.chunkBeforeData.getData(), spec.chunkBeforeData.getSize());

    if (spec.withData)
    {
        // Samples are always written as 16-bit shorts whatever bitsPerSample declares: 1000 frames
        // × 2 channels × 2 bytes = 4000 bytes.
        const auto written = (juce::int64)spec.frames * spec.channels * 2;
        putId(body, "data");
        // The declared size may differ from what is written, so a header can claim more data or
        // less.
        body.writeInt((int)(juce::uint32)(spec.declaredDataBytes >= 0 ? spec.declaredDataBytes : written));
        for (int frame = 0; frame < spec.frames; ++frame)
            for (int channel = 0; channel < spec.channels; ++channel)
                body.writeShort(sampleValue(frame, channel));
    }
    if (spec.withFormat && spec.formatAfterData)
        writeFormat();

    // With defaults the samples start at byte 44: 8 for the RIFF header, 4 for "WAVE", 24 for the
    // format chunk and 8 for the data chunk's header.
    juce::MemoryOutputStream file;
    putId(file, "RIFF");
    // Little-endian, as writeInt writes and as RIFF expects.
    file.writeInt((int)body.getDataSize());
    file << body.getMemoryBlock();
    return file.getMemoryBlock();
}

struct AiffSpec
{
    bool aifc = false;
    const char* compression = "NONE";
    int channels = 2;
    juce::uint32 frames = 1000; // declared in COMM
    // Kept apart from frames so that COMM can disagree with what the sound chunk really holds.
    int framesWritten = 1000;
    int bitsPerSample = 16;
    juce::uint8 rate[10] = {0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0}; // 44100 Hz
    juce::uint32 soundOffset = 0;
    juce::int64 declaredSoundBytes = -1;
    bool withCommon = true;
    bool withSound = true;
};

juce::MemoryBlock aiffBytes(const AiffSpec& spec)
{
    juce::MemoryOutputStream body;
    putId(body, spec.aifc ? "AIFC" : "AIFF");

    if (spec.withCommon)
    {
        putId(body, "COMM");
        // 18 bytes of common fields, or 24 in AIFC with the four-character compression type and
        // two more bytes.
        body.writeIntBigEndian(spec.aifc ? 24 : 18);
        body.writeShortBigEndian((short)spec.channels);
        body.writeIntBigEndian((int)spec.frames);
        body.writeShortBigEndian((short)spec.bitsPerSample);
        body.write(spec.rate, 10);
        if (spec.aifc)
        {
            body.write(spec.compression, 4);
            body.writeShort(0);
        }
    }

    if (spec.withSound)
    {
        const auto written = (juce::int64)spec.framesWritten * spec.channels * 2;
        putId(body, "SSND");
        body.writeIntBigEndian(
            (int)(juce::uint32)(spec.declaredSoundBytes >= 0 ? spec.declaredSoundBytes : written + 8));
        body.writeIntBigEndian((int)spec.soundOffset);
        body.writeIntBigEndian(0);
        for (int frame = 0; frame < spec.framesWritten; ++frame)
            for (int channel = 0; channel < spec.channels; ++channel)
                body.writeShortBigEndian(sampleValue(frame, channel));
    }

    // With defaults the samples start at byte 54: 8 for FORM, 4 for the form type, 26 for COMM, 8
    // for the SSND header and 8 for its offset and block size.
    juce::MemoryOutputStream file;
    putId(file, "FORM");
    file.writeIntBigEndian((int)body.getDataSize());
    file << body.getMemoryBlock();
    return file.getMemoryBlock();
}

// A chunk whose declared size need not match the bytesWritten zero bytes that follow it.
juce::MemoryBlock chunk(const char* id, juce::uint32 declaredSize, int bytesWritten)
{
    juce::MemoryOutputStream out;
    putId(out, id);
    out.writeInt((int)declaredSize);
    out.writeRepeatedByte(0, (size_t)bytesWritten);
    return out.getMemoryBlock();
}

class AudioFileGuardTest : public ::testing::Test
{
protected:
    // registerBasicFormats includes WAV and AIFF, for the guard and for the direct reads it is
    // compared against.
    AudioFileGuardTest() { formatManager.registerBasicFormats(); }

    juce::File write(const juce::String& name, const juce::MemoryBlock& bytes) const
    {
        const auto file = folder.file(name);
        // A failed write fails the test here, not in a later check.
        EXPECT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize()));
        return file;
    }

    std::unique_ptr<juce::AudioFormatReader> open(const juce::String& name, const juce::MemoryBlock& bytes)
    {
        // The file stays in the folder under its name, so readFileInfo can reopen it later by
        // path.
        return AudioFileGuard::createCheckedReader(formatManager, write(name, bytes));
    }

    fixtures::TempFolder folder;
    juce::AudioFormatManager formatManager;
};

// The guard must not change what a sound file sounds like: every sample read through it equals the
// one JUCE reads from the file directly.
TEST_F(AudioFileGuardTest, SoundFilesReadExactlyAsJuceReadsThem)
{
    struct Case
    {
        const char* name;
        int channels;
        double rate;
        int bits;
    };
    for (const auto& c : {Case{"mono16.wav", 1, 44100, 16}, Case{"stereo24.wav", 2, 48000, 24},
                          Case{"six32.wav", 6, 96000, 32}, Case{"stereo16.aif", 2, 44100, 16},
                          Case{"mono24.aiff", 1, 22050, 24}, Case{"stereo16-8k.wav", 2, 8000, 16}})
    {
        SCOPED_TRACE(c.name);
        const auto file = folder.file(c.name);
        // 3001 frames of a 441 Hz sine; writeTags then adds metadata, so the guard meets a tagged
        // file.
        ASSERT_TRUE(
            fixtures::writeAudioFile(file, c.rate, c.channels, 3001, fixtures::sine(441.0, c.rate), c.bits));
        ASSERT_TRUE(fixtures::writeTags(file, "Title", "Artist"));

        // Opened directly, bypassing the guard, as the reference.
        const std::unique_ptr<juce::AudioFormatReader> direct(formatManager.createReaderFor(file));
        const auto checked = AudioFileGuard::createCheckedReader(formatManager, file);
        ASSERT_NE(direct, nullptr);
        ASSERT_NE(checked, nullptr);
        EXPECT_EQ(checked->lengthInSamples, 3001);
        EXPECT_EQ(checked->numChannels, (unsigned int)c.channels);
        EXPECT_EQ(checked->sampleRate, c.rate);
        EXPECT_EQ(checked->bitsPerSample, (unsigned int)c.bits);

        juce::AudioBuffer<float> expected(c.channels, 3001), actual(c.channels, 3001);
        direct->read(&expected, 0, 3001, 0, true, true);
        checked->read(&actual, 0, 3001, 0, true, true);
        // Every 97th sample of every channel is compared with exact float equality.
        for (int channel = 0; channel < c.channels; ++channel)
            for (int i = 0; i < 3001; i += 97)
                ASSERT_EQ(actual.getSample(channel, i), expected.getSample(channel, i))
                    << channel << "/" << i;
    }
}

TEST_F(AudioFileGuardTest, ReadsSamplesAtTheRightOffsetFromFilesItBuildsItself)
{
    WavSpec formatAfterData;
    formatAfterData.formatAfterData = true;
    AiffSpec aifcTwos;
    aifcTwos.aifc = true;
    aifcTwos.compression = "twos";

    // A default WAV, a WAV with its format chunk after the samples, a default AIFF and an AIFC
    // with "twos" compression all hold the same 1000 frames.
    for (const auto& [name, bytes] :
         {std::pair{"plain.wav", wavBytes({})}, std::pair{"late-fmt.wav", wavBytes(formatAfterData)},
          std::pair{"plain.aif", aiffBytes({})}, std::pair{"twos.aif", aiffBytes(aifcTwos)}})
    {
        SCOPED_TRACE(name);
        const auto reader = open(name, bytes);
        ASSERT_NE(reader, nullptr);
        ASSERT_EQ(reader->lengthInSamples, 1000);

        juce::AudioBuffer<float> buffer(2, 10);
        // Reads 10 frames from frame 500 into the start of the buffer, so index 3 holds frame 503.
        reader->read(&buffer, 0, 10, 500, true, true);
        // 3521 / 32768 on channel 0; a reader starting at the wrong byte would return a different
        // frame's value.
        EXPECT_FLOAT_EQ(buffer.getSample(0, 3), sampleValue(503, 0) / 32768.0f);
        EXPECT_FLOAT_EQ(buffer.getSample(1, 3), sampleValue(503, 1) / 32768.0f);
    }
}

// A header that claims more audio than the file holds gets the length the file really holds, so the
// table shows the truth and the playlist does not sit through hours of silence.
TEST_F(AudioFileGuardTest, LengthIsWhatTheFileReallyHolds)
{
    WavSpec hugeData; // a 4 GB data chunk declared in a file of a few kilobytes
    hugeData.declaredDataBytes = 0xfffffff0;
    WavSpec oddBytes; // half a frame at the end does not count
    // 4003 bytes declared: 3 more than the 4000 written, and not a whole frame.
    oddBytes.declaredDataBytes = 1000 * 4 + 3;
    AiffSpec hugeCommon; // the frame count and the sound chunk both ask for far more
    hugeCommon.frames = 0xffffffffu;
    hugeCommon.declaredSoundBytes = 0xfffffff0;
    AiffSpec shortCommon; // fewer frames declared than written: the declaration wins
    shortCommon.frames = 600;

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        juce::int64 truncateTo; // -1: keep the whole file
        juce::int64 expectedFrames;
    };
    // truncated.wav keeps the 44 header bytes, 250 whole frames and 2 bytes of the next frame, so
    // 250 frames; truncated.aif keeps the 54-byte header, 300 frames and 1 stray byte, so 300.
    const Case cases[] = {
        {"huge-data.wav", wavBytes(hugeData), -1, 1000},
        {"odd-bytes.wav", wavBytes(oddBytes), -1, 1000},
        {"truncated.wav", wavBytes({}), 44 + 250 * 4 + 2, 250},
        {"huge-common.aif", aiffBytes(hugeCommon), -1, 1000},
        {"truncated.aif", aiffBytes({}), 54 + 300 * 4 + 1, 300},
        {"short-common.aif", aiffBytes(shortCommon), -1, 600},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto bytes = c.bytes;
        // Cut after building, so the header still describes all 1000 frames.
        if (c.truncateTo >= 0)
            bytes.setSize((size_t)c.truncateTo);

        const auto reader = open(c.name, bytes);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->lengthInSamples, c.expectedFrames);

        // readFileInfo must report the guard's length in seconds: 1000 frames at 44100 Hz is about
        // 0.0227 s.
        const auto info = PlaylistEntry::readFileInfo(folder.file(c.name).getFullPathName(), formatManager);
        EXPECT_TRUE(info.readable);
        EXPECT_FLOAT_EQ(info.length, (float)((double)c.expectedFrames / 44100.0));
    }
}

// Files that crash, hang or exhaust JUCE's readers, and files those readers would decode as noise:
// each is an unreadable entry and nothing worse.
TEST_F(AudioFileGuardTest, RejectsHeadersTheReadersCannotHandle)
{
    // Each case starts from the valid default spec and changes only what its lambda changes.
    const auto wav = [](auto change)
    {
        WavSpec spec;
        change(spec);
        return wavBytes(spec);
    };
    const auto aiff = [](auto change)
    {
        AiffSpec spec;
        change(spec);
        return aiffBytes(spec);
    };

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        {"no channels.wav", wav([](WavSpec& s) { s.channels = 0; })},
        {"too many channels.wav", wav([](WavSpec& s) { s.channels = 3000; })},
        {"zero block align.wav", wav([](WavSpec& s) { s.blockAlign = 0; })},
        {"padded block align.wav", wav([](WavSpec& s) { s.blockAlign = 8; })},
        {"zero bits.wav", wav([](WavSpec& s) { s.bitsPerSample = 0; })},
        {"twelve bits.wav", wav([](WavSpec& s) { s.bitsPerSample = 12; })},
        {"huge bits.wav", wav([](WavSpec& s) { s.bitsPerSample = 4096; })},
        {"zero rate.wav", wav([](WavSpec& s) { s.sampleRate = 0; })},
        {"absurd rate.wav", wav([](WavSpec& s) { s.sampleRate = 0x7fffffff; })},
        {"adpcm.wav", wav([](WavSpec& s) { s.formatTag = 2; })},
        {"float16.wav", wav([](WavSpec& s) { s.formatTag = 3; })},
        {"no format.wav", wav([](WavSpec& s) { s.withFormat = false; })},
        {"no data.wav", wav([](WavSpec& s) { s.withData = false; })},
        {"late format after cut data.wav", wav(
                                               [](WavSpec& s)
                                               {
                                                   s.formatAfterData = true;
                                                   s.declaredDataBytes = 0xfffffff0;
                                               })},
        // A metadata chunk JUCE would allocate from, claiming 2 GB, in front of the samples.
        {"huge chunk before data.wav",
         wav([](WavSpec& s) { s.chunkBeforeData = chunk("bext", 0x7ffffff0, 16); })},
        {"no channels.aif", aiff([](AiffSpec& s) { s.channels = 0; })},
        {"four bits.aif", aiff([](AiffSpec& s) { s.bitsPerSample = 4; })},
        {"huge bits.aif", aiff([](AiffSpec& s) { s.bitsPerSample = 0x7fff; })},
        {"zero rate.aif", aiff([](AiffSpec& s) { std::fill(std::begin(s.rate), std::end(s.rate), 0); })},
        {"absurd rate.aif", aiff([](AiffSpec& s) { s.rate[1] = 0x1c; })},
        {"negative rate.aif", aiff([](AiffSpec& s) { s.rate[0] = 0xc0; })},
        {"compressed.aif", aiff(
                               [](AiffSpec& s)
                               {
                                   s.aifc = true;
                                   s.compression = "ima4";
                               })},
        {"no common.aif", aiff([](AiffSpec& s) { s.withCommon = false; })},
        {"no sound.aif", aiff([](AiffSpec& s) { s.withSound = false; })},
        {"empty.wav", juce::MemoryBlock()},
        {"text.wav", juce::MemoryBlock("hello, this is not a sound file", 31)},
    };

    for (const auto& [name, bytes] : cases)
    {
        SCOPED_TRACE(name);
        // The guard returns null, and readFileInfo marks the entry unreadable with zero length.
        EXPECT_EQ(open(name, bytes), nullptr);
        const auto info = PlaylistEntry::readFileInfo(folder.file(name).getFullPathName(), formatManager);
        EXPECT_FALSE(info.readable);
        EXPECT_EQ(info.length, 0.0f);
    }
}

TEST_F(AudioFileGuardTest, MetadataChunksAreNeverShownToTheReader)
{
    // Behind the samples, a chunk that asks JUCE's reader for 2 GB and a cue chunk that claims four
    // billion cue points: the guard stops at the samples and the reader sees only its own header.
    auto bytes = wavBytes({});
    juce::MemoryOutputStream out;
    // Appended after the complete file, past the size its RIFF header declares: a bext chunk
    // claiming 0x7ffffff0 bytes but holding 8, then a cue chunk declaring 4 bytes with none
    // written, followed by -1 as its point count.
    out << bytes << chunk("bext", 0x7ffffff0, 8) << chunk("cue ", 4, 0);
    out.writeInt(-1);

    const auto reader = open("trailing chunks.wav", out.getMemoryBlock());
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->lengthInSamples, 1000);
    // There are no metadata values at all, since the trailing chunks never reach the reader.
    EXPECT_EQ(reader->metadataValues.size(), 0);
}

TEST_F(AudioFileGuardTest, Rf64DataSizeComesFromTheDs64Chunk)
{
    juce::MemoryOutputStream out;
    putId(out, "RF64");
    // -1 in the RIFF size, as RF64 files put there; the real sizes come from ds64.
    out.writeInt(-1);
    putId(out, "WAVE");
    putId(out, "ds64");
    // 28 bytes: RIFF size, data size and sample count at 8 bytes each, then a 4-byte table count
    // of zero.
    out.writeInt(28);
    out.writeInt64(0);
    // A data size of 1600 bytes, which is 400 frames of 4 bytes.
    out.writeInt64(400 * 4);
    out.writeInt64(400);
    out.writeInt(0);
    putId(out, "fmt ");
    out.writeInt(16);
    out.writeShort(1);
    out.writeShort(2);
    out.writeInt(48000);
    out.writeInt(48000 * 4);
    out.writeShort(4);
    out.writeShort(16);
    putId(out, "data");
    // -1 again; 500 frames are written, more than ds64 declares.
    out.writeInt(-1);
    for (int frame = 0; frame < 500; ++frame)
        for (int channel = 0; channel < 2; ++channel)
            out.writeShort(sampleValue(frame, channel));

    const auto reader = open("big.wav", out.getMemoryBlock());
    ASSERT_NE(reader, nullptr);
    // 400, from ds64's 1600 bytes / 4, not the 500 frames written nor the -1 in the data header.
    EXPECT_EQ(reader->lengthInSamples, 400);
    EXPECT_EQ(reader->sampleRate, 48000.0);
}

TEST_F(AudioFileGuardTest, PlaybackOfATruncatedFileEndsWhereTheFileEnds)
{
    auto bytes = wavBytes({});
    // 44 header bytes + 441 frames × 4 bytes, so the file ends just after frame 440.
    bytes.setSize(44 + 441 * 4);
    const auto file = write("cut.wav", bytes);

    // Declared before the entry, which holds a pointer to it, so it is destroyed after the entry.
    SettingsStore store;
    PlaylistEntry entry(PlaylistEntry::readFileInfo(file.getFullPathName(), formatManager), &store);
    // 441 / 44100 = 0.01 s.
    EXPECT_FLOAT_EQ(entry.getLength(), 441.0f / 44100.0f);

    const auto stream =
        TrackStream::open(formatManager, file.getFullPathName(), entry.getEntryId(), 44100.0f, 512);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->getTotalLength(), 441);

    // The frames that are there play as written; where the cut-off data would be, silence.
    juce::AudioBuffer<float> buffer(2, 512);
    stream->restartAt(0);
    // One 512-frame block rendered from frame 0 with the direct decoder.
    stream->render(buffer, 0, 512, &TrackStream::directDecoder(), true);
    for (const int frame : {0, 1, 100, 440})
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_FLOAT_EQ(buffer.getSample(channel, frame), (float)sampleValue(frame, channel) / 32768.0f)
                << frame << " " << channel;
    // Frames 441 to 511, the last 71 of the block, must be silent.
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ(buffer.getMagnitude(channel, 441, 512 - 441), 0.0f) << channel;
}
} // namespace
