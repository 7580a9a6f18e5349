/*
 * Tests Mp3InfoFrame against first frames built byte by byte. parse reads the MPEG version,
 * channels and samples per frame from the header, and the frame count from a Xing, Info or VBRI
 * tag. It takes encoder delay and padding from the LAME extension or the VBRI tag, and
 * gaplessLength combines them. A tag at the wrong offset or cut short must yield less, bytes that
 * begin no Layer III frame must yield nothing, and read must skip a leading ID3 tag before
 * parsing.
 */
#include "media/Mp3InfoFrame.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A first frame: the header's four bytes, zeros for the side information, then the tag.
std::vector<juce::uint8> frameWith(std::vector<juce::uint8> header, size_t tagAt,
                                   const std::vector<juce::uint8>& tag)
{
    // Every frame is 417 zero bytes. That is long enough for the largest tag built here, which
    // ends at 36 + 120 + 24 = 180.
    std::vector<juce::uint8> bytes(417, 0);
    std::copy(header.begin(), header.end(), bytes.begin());
    std::copy(tag.begin(), tag.end(), bytes.begin() + (std::ptrdiff_t)tagAt);
    return bytes;
}

// Builds the tag as the id, then the flags as four big-endian bytes, then one field for each set
// flag bit in the order 1, 2, 4, 8, sized 4, 4, 100 and 4 bytes. Only the frame count carries a
// value; the other fields are filler. With lame set, a nine-byte encoder name, 12 filler bytes and
// three bytes of delay and padding follow.
std::vector<juce::uint8> xing(const char* id, juce::uint32 flags, juce::uint32 frames, bool lame, int delay,
                              int padding)
{
    std::vector<juce::uint8> tag(id, id + 4);
    for (int shift = 24; shift >= 0; shift -= 8)
        tag.push_back((juce::uint8)(flags >> shift));
    if ((flags & 1) != 0)
        for (int shift = 24; shift >= 0; shift -= 8)
            tag.push_back((juce::uint8)(frames >> shift));
    if ((flags & 2) != 0)
        tag.insert(tag.end(), 4, 0x11);
    if ((flags & 4) != 0)
        tag.insert(tag.end(), 100, 0x22);
    if ((flags & 8) != 0)
        tag.insert(tag.end(), 4, 0x33);
    if (lame)
    {
        const char* name = "LAME3.100";
        tag.insert(tag.end(), name, name + 9);
        tag.insert(tag.end(), 12, 0x44);
        // Delay and padding are 12 bits each, packed into three bytes. For delay 576 and padding
        // 1200 the bytes are 576 >> 4 = 36, (0 << 4) | (1200 >> 8) = 4, and 1200 & 0xff = 176.
        // 4095 is the largest value either can hold, as one case below uses.
        tag.push_back((juce::uint8)(delay >> 4));
        tag.push_back((juce::uint8)(((delay & 0x0f) << 4) | (padding >> 8)));
        tag.push_back((juce::uint8)(padding & 0xff));
    }
    return tag;
}

// Keeps only the first count bytes, which is used to cut a frame inside its tag.
std::vector<juce::uint8> firstBytes(std::vector<juce::uint8> bytes, size_t count)
{
    bytes.resize(count);
    return bytes;
}

// Builds the tag as the id, two bytes of version, the delay as two big-endian bytes, six filler
// bytes, then the frame count as four big-endian bytes. It carries no padding, and parse is
// expected to report padding 0.
std::vector<juce::uint8> vbri(int delay, juce::uint32 frames)
{
    std::vector<juce::uint8> tag{'V', 'B', 'R', 'I', 0, 1};
    tag.push_back((juce::uint8)(delay >> 8));
    tag.push_back((juce::uint8)(delay & 0xff));
    tag.insert(tag.end(), 6, 0x55);
    for (int shift = 24; shift >= 0; shift -= 8)
        tag.push_back((juce::uint8)(frames >> shift));
    return tag;
}

TEST(Mp3InfoFrame, ReadsTheStreamAndTheEncodersRecordsFromTheFirstFrame)
{
    // MPEG-1 Layer III 128 kb/s 44.1 kHz: stereo, mono, and stereo with a header checksum;
    // MPEG-2 22.05 kHz stereo and mono; MPEG-2.5 11.025 kHz mono.
    const std::vector<juce::uint8> mpeg1Stereo{0xff, 0xfb, 0x90, 0x44}, mpeg1Mono{0xff, 0xfb, 0x90, 0xc4},
        mpeg1Protected{0xff, 0xfa, 0x90, 0x44}, mpeg2Stereo{0xff, 0xf3, 0x90, 0x44},
        mpeg2Mono{0xff, 0xf3, 0x90, 0xc4}, mpeg25Mono{0xff, 0xe3, 0x90, 0xc4};
    // Each case gives the expected header and tag values, with -1 meaning absent. The MPEG-1
    // stereo header's tag is found at offset 36 but not at 21, so parse looks only at the one
    // offset the header implies. Cutting that frame at byte 160 lands inside the LAME name, which
    // starts at 36 + 120 = 156. The frame count therefore survives while delay, padding and the
    // gapless length do not.
    const struct
    {
        const char* what;
        std::vector<juce::uint8> bytes;
        int version, channels, samplesPerFrame;
        juce::int64 frames;
        int delay, padding;
        juce::int64 gapless; // -1: none
    } cases[] = {
        {"MPEG-1 stereo, Xing with LAME", frameWith(mpeg1Stereo, 36, xing("Xing", 15, 1000, true, 576, 1200)),
         1, 2, 1152, 1000, 576, 1200, 1000 * 1152 - 576 - 1200},
        {"MPEG-1 mono, Info with LAME (CBR)",
         frameWith(mpeg1Mono, 21, xing("Info", 7, 3000, true, 576, 4000)), 1, 1, 1152, 3000, 576, 4000,
         3000 * 1152 - 576 - 4000},
        {"MPEG-1 with a header checksum", frameWith(mpeg1Protected, 38, xing("Xing", 1, 77, true, 1105, 0)),
         1, 2, 1152, 77, 1105, 0, 77 * 1152 - 1105},
        {"MPEG-2 stereo, frames only", frameWith(mpeg2Stereo, 21, xing("Xing", 1, 500, false, 0, 0)), 2, 2,
         576, 500, -1, -1, -1},
        {"MPEG-2 mono, largest delay and padding",
         frameWith(mpeg2Mono, 13, xing("Xing", 3, 9, true, 4095, 4095)), 2, 1, 576, 9, 4095, 4095,
         9 * 576 - 8190},
        {"MPEG-2.5 mono, no tag", frameWith(mpeg25Mono, 13, {}), 2, 1, 576, -1, -1, -1, -1},
        {"VBRI", frameWith(mpeg1Stereo, 36, vbri(576, 2500)), 1, 2, 1152, 2500, 576, 0, 2500 * 1152 - 576},
        {"a tag in the wrong place", frameWith(mpeg1Stereo, 21, xing("Xing", 15, 1000, true, 576, 1200)), 1,
         2, 1152, -1, -1, -1, -1},
        {"cut inside LAME's extension",
         firstBytes(frameWith(mpeg1Stereo, 36, xing("Xing", 15, 1000, true, 576, 1200)), 160), 1, 2, 1152,
         1000, -1, -1, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto info = Mp3InfoFrame::parse(c.bytes.data(), c.bytes.size());
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->mpegVersion, c.version);
        EXPECT_EQ(info->channels, c.channels);
        EXPECT_EQ(info->samplesPerFrame, c.samplesPerFrame);
        EXPECT_EQ(info->frames, c.frames);
        EXPECT_EQ(info->encoderDelay, c.delay);
        EXPECT_EQ(info->padding, c.padding);
        // gaplessLength is frames times samples per frame less delay and padding: for the first
        // case, 1000 * 1152 - 576 - 1200 = 1150224. It is absent whenever the tag gave no delay,
        // as in the frames-only and cut cases.
        EXPECT_EQ(info->gaplessLength().value_or(-1), c.gapless);
    }
}

TEST(Mp3InfoFrame, BytesThatBeginNoLayerThreeFrameAreNone)
{
    // Covers input too short to hold a header (empty, three bytes) and headers that are not Layer
    // III. parse does not skip an ID3 tag the way read does, and a first byte other than 0xff is
    // refused as well.
    const std::vector<std::vector<juce::uint8>> notFrames{{},
                                                          {0xff, 0xfb, 0x90},
                                                          {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0},
                                                          {0xff, 0xfd, 0x90, 0x44} /* Layer II */,
                                                          {0xff, 0xeb, 0x90, 0x44} /* reserved version */,
                                                          {0x7f, 0xfb, 0x90, 0x44}};
    for (const auto& bytes : notFrames)
        EXPECT_FALSE(Mp3InfoFrame::parse(bytes.data(), bytes.size()).has_value()) << bytes.size();
}

TEST(Mp3InfoFrame, ReadSkipsAnId3TagToTheFirstFrame)
{
    juce::MemoryOutputStream file;
    // ID3 sizes use seven bits per byte, so 0x01, 0x10 is 1 * 128 + 16 = 144. The size excludes
    // the ten header bytes, so the frame begins at byte 154.
    const juce::uint8 id3[] = {'I', 'D', '3', 4, 0, 0, 0, 0, 0x01, 0x10}; // 144 bytes of tag
    file.write(id3, sizeof(id3));
    file.writeRepeatedByte(0x41, 144);
    const auto frame = frameWith({0xff, 0xfb, 0x90, 0x44}, 36, xing("Info", 1, 4321, true, 576, 99));
    file.write(frame.data(), frame.size());
    juce::MemoryInputStream stream(file.getData(), file.getDataSize(), false);
    const auto info = Mp3InfoFrame::read(stream);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->frames, 4321);
    EXPECT_EQ(info->padding, 99);
}
} // namespace
