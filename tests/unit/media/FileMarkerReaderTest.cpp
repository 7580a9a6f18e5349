/*
 * Builds WAV, RF64 and AIFF files byte by byte with the fixtures and passes them to
 * FileMarkerReader::read, with an optional length, comparing the frame-sorted markers it returns
 * against each expected list. A table of named cases covers well-formed files and one kind of
 * damage each. Further tests read every prefix of one file, read through readFile from a real
 * temporary file, a missing file and a folder, and walk a 16 GiB sparse stream that counts every
 * byte requested. MarkerLabel::decode is then checked for its UTF-8 or Latin-1 choice, its
 * trimming and its caps.
 */
#include "media/FileMarkerReader.h"
#include "media/HeaderBytes.h"
#include "media/MarkerLabel.h"
#include "support/AudioFixtures.h"
#include "support/MarkerChunks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <ostream>

// The markers a file carries, read from bytes the tests write one by one: what a sound editor
// writes comes back exactly, and every kind of damage leaves out only what it damaged.
using fixtures::AiffMarker;
using fixtures::CuePoint;

namespace
{
// Four bytes of value, lowest first, as RIFF stores sizes and counts; the cast to int keeps the
// bit pattern, so 0xffffffff stays ff ff ff ff.
juce::MemoryBlock le32(juce::uint32 value)
{
    juce::MemoryOutputStream out;
    out.writeInt((int)value);
    return out.getMemoryBlock();
}

// The block is taken by value, so the caller's copy stays whole; every call here shrinks it,
// dropping the tail as a file cut short would.
juce::MemoryBlock cutTo(juce::MemoryBlock bytes, size_t size)
{
    bytes.setSize(size);
    return bytes;
}

// Every WAV case shares one format and sample layout, so fixed offsets such as the cut in the
// cut-off cue case hold for all of them.
juce::MemoryBlock wav(const juce::MemoryBlock& extra)
{
    return fixtures::wavWithChunks(44100, 400, extra);
}

// A labl entry whose size says it runs on past its list, after a good one.
juce::MemoryBlock listWithOverlongEntry()
{
    // Id 1 and the text "a" with its NUL: six bytes, wholly inside the list.
    const auto good =
        fixtures::chunk("labl", fixtures::join({le32(1), fixtures::bytesOf(std::string("a\0", 2))}));
    // Written field by field so its size can say 1000 while only id 2 and "bb" follow; id 1 keeps
    // its name and point 2 reads unnamed.
    const auto bad =
        fixtures::join({fixtures::bytesOf("labl"), le32(1000), le32(2), fixtures::bytesOf("bb")});
    return fixtures::chunk("LIST", fixtures::join({fixtures::bytesOf("adtl"), good, bad}));
}

// An RF64 file: its data chunk's size is in ds64 (when `withDs64`), the cue chunk after the data.
juce::MemoryBlock rf64(bool withDs64)
{
    // The fmt body in standard PCM order: format 1, one channel, 44100 Hz, 88200 bytes a second,
    // blocks of 2, 16 bits.
    juce::MemoryOutputStream fmt;
    for (const int value : {1, 1})
        fmt.writeShort((short)value);
    fmt.writeInt(44100);
    fmt.writeInt(88200);
    fmt.writeShort(2);
    fmt.writeShort(16);
    // ds64 body: RIFF size 0, data size 800, sample count 400, table length 0; the 800 matches the
    // zero samples written below.
    juce::MemoryOutputStream ds64;
    ds64.writeInt64(0);
    ds64.writeInt64(800);
    ds64.writeInt64(400);
    ds64.writeInt(0);
    // The data header states 0xffffffff, so only ds64's 800 tells where the samples end and the
    // cue chunk holding 123 begins.
    const auto body = fixtures::join(
        {fixtures::bytesOf("WAVE"),
         withDs64 ? fixtures::chunk("ds64", ds64.getMemoryBlock()) : juce::MemoryBlock(),
         fixtures::chunk("fmt ", fmt.getMemoryBlock()), fixtures::bytesOf("data"), le32(0xffffffff),
         juce::MemoryBlock(800, true), fixtures::cueChunk(fixtures::cuePointsAt({123}))});
    return fixtures::join({fixtures::bytesOf("RF64"), le32(0xffffffff), body});
}

// Two AIFF markers whose second name's length byte says 200 bytes, far past the chunk's end.
juce::MemoryBlock markChunkWithOverlongName()
{
    // Marker 1 at 10 named "ok" and marker 2 at 20 named "no"; only the first survives the damaged
    // length byte.
    auto chunk = fixtures::markChunk({{1, 10, "ok"}, {2, 20, "no"}}, -1);
    // id, count, then the first record (2 + 4 + 1 + 2 + pad): the second name's length byte.
    static_cast<juce::uint8*>(chunk.getData())[8 + 2 + 10 + 6] = 200;
    return chunk;
}

// One table row: a name for SCOPED_TRACE, the file's bytes, the frame-sorted markers read must
// return, and the length given as read's third argument.
struct Case
{
    const char* what;
    juce::MemoryBlock file;
    FileMarkers expected;
    // Left at -1 by every row except the one that passes 200.
    juce::int64 length = -1;
};

std::vector<Case> cases()
{
    using fixtures::aiffWithChunks;
    using fixtures::cueChunk;
    using fixtures::cuePointsAt;
    using fixtures::labelList;
    using fixtures::markChunk;
    const auto threeLabels = labelList({{3, "three"}, {1, "one"}, {2, "two"}});
    // cuePointsAt numbers its points from 1 in the order given, so 300, 100, 200 get ids 1, 2, 3;
    // the labels then give 100 "two", 200 "three" and 300 "one".
    const FileMarkers threeSorted{{100, "two"}, {200, "three"}, {300, "one"}};
    const auto twoPoints = cuePointsAt({10, 20});

    std::vector<Case> list;
    list.push_back({"named points, sorted by position",
                    wav(fixtures::join({cueChunk(cuePointsAt({300, 100, 200})), threeLabels})), threeSorted});
    // The same chunks placed ahead of the data chunk give the same markers, so the walk has to
    // look on both sides of the samples.
    list.push_back(
        {"chunks before the samples",
         fixtures::wavWithChunks(44100, 400,
                                 fixtures::join({threeLabels, cueChunk(cuePointsAt({300, 100, 200}))}), true),
         threeSorted});
    // Notes name 1 and 2 and later 3, labl names 2 and 3: point 1 keeps the note n1, while 2 and 3
    // take l2 and l3 even though note n3 comes after its labl.
    list.push_back(
        {"a note names a point no labl names; a labl wins in either order",
         wav(fixtures::join({cueChunk(cuePointsAt({10, 20, 30})), labelList({{1, "n1"}, {2, "n2"}}, "note"),
                             labelList({{2, "l2"}, {3, "l3"}}), labelList({{3, "n3"}}, "note")})),
         {{10, "n1"}, {20, "l2"}, {30, "l3"}}});
    // These points carry 999 in the field where the others repeat their frame, and the expected 40
    // and 41 come from the third field.
    list.push_back({"a point in no data chunk is at its position",
                    wav(cueChunk({{1, 999, 40, "slnt"}, {2, 999, 41, std::string(4, '\0')}})),
                    {{40, ""}, {41, ""}}});
    // Label 9 matches no point and is dropped; point 1 at 5 has no label and reads with an empty
    // name.
    list.push_back({"unnamed points; names of ids without a point are ignored",
                    wav(fixtures::join({cueChunk(cuePointsAt({5, 6})), labelList({{9, "ghost"}, {2, "b"}})})),
                    {{5, ""}, {6, "b"}}});
    // The second point with id 1, at 10, is dropped, and so is the second label "again"; sorted,
    // that leaves 20 unnamed and then 50 named "a".
    list.push_back({"a repeated id keeps its first point",
                    wav(fixtures::join({cueChunk({{1, 50, 50}, {1, 10, 10}, {2, 20, 20}}),
                                        labelList({{1, "a"}, {1, "again"}})})),
                    {{20, ""}, {50, "a"}}});
    // Counts of 2^31 and 2^32 - 1 far exceed the two 24-byte points present, yet both points are
    // still read, up to the chunk's end.
    list.push_back({"a count of 2^31 reads the points the chunk holds",
                    wav(cueChunk(twoPoints, 0x80000000LL)),
                    {{10, ""}, {20, ""}}});
    list.push_back({"a count of 2^32 - 1", wav(cueChunk(twoPoints, 0xffffffffLL)), {{10, ""}, {20, ""}}});
    list.push_back({"a smaller count reads no more", wav(cueChunk(twoPoints, 1)), {{10, ""}}});
    // 12 for RIFF and WAVE, 24 for fmt, 8 + 800 for data, 8 + 4 for the cue header and count, then
    // two 24-byte points: the cut falls 10 bytes into the third point, so only 7 and 8 remain.
    list.push_back({"a cue chunk cut off by the file's end keeps its whole points",
                    cutTo(wav(cueChunk(cuePointsAt({7, 8, 9}))), 12 + 24 + 8 + 800 + 8 + 4 + 2 * 24 + 10),
                    {{7, ""}, {8, ""}}});
    // Two bytes cannot hold the four-byte count, so no point is read.
    list.push_back(
        {"a cue chunk too small for its count", wav(fixtures::chunk("cue ", fixtures::bytesOf("ab"))), {}});
    // The three-byte body "xyz" is followed by one pad byte, and the cue chunk is found only if
    // the walk steps four bytes past it, not three.
    list.push_back({"an odd-sized chunk before the cue chunk is padded",
                    wav(fixtures::join({fixtures::chunk("odd ", fixtures::bytesOf("xyz")),
                                        cueChunk(cuePointsAt({3})), labelList({{1, "x"}})})),
                    {{3, "x"}}});
    list.push_back({"an entry past its list's end is dropped, the ones before kept",
                    wav(fixtures::join({cueChunk(cuePointsAt({1, 2})), listWithOverlongEntry()})),
                    {{1, "a"}, {2, ""}}});
    // The labl sits in a LIST of type INFO rather than adtl, so the point at 4 stays unnamed.
    list.push_back(
        {"a label list of another type names nothing",
         wav(fixtures::join(
             {cueChunk(cuePointsAt({4})),
              fixtures::chunk(
                  "LIST", fixtures::join({fixtures::bytesOf("INFO"),
                                          fixtures::chunk("labl", fixtures::join({le32(1), fixtures::bytesOf(
                                                                                               "no")}))}))})),
         {{4, ""}}});
    list.push_back({"RF64 with ds64: the chunks after the samples", rf64(true), {{123, ""}}});
    // Without ds64, the data size 0xffffffff gives no usable end, so the cue chunk after the
    // samples is never reached.
    list.push_back({"RF64 without ds64: nothing after the samples can be found", rf64(false), {}});
    // Length 200: the point at 300 lies past it and is left out, while 200, equal to the length,
    // stays.
    list.push_back({"markers past the length are left out, one at the end kept",
                    wav(cueChunk(cuePointsAt({300, 200, 100}))),
                    {{100, ""}, {200, ""}},
                    200});

    // Pascal names are padded to even size: "odd" is 1 + 3 bytes with no pad, "even" is 1 + 4 plus
    // one pad, and "" is one length byte plus one pad.
    const auto aiffMarks = markChunk({{1, 100, "odd"}, {2, 50, "even"}, {3, 75, ""}});
    const FileMarkers aiffSorted{{50, "even"}, {75, ""}, {100, "odd"}};
    list.push_back(
        {"AIFF markers with names of odd and even lengths", aiffWithChunks(200, aiffMarks), aiffSorted});
    list.push_back({"AIFF-C markers", aiffWithChunks(200, aiffMarks, true), aiffSorted});
    // A count of 0xffff with only two records present yields just those two.
    list.push_back({"an AIFF count of 65535 reads the markers the chunk holds",
                    aiffWithChunks(200, markChunk({{1, 5, "a"}, {2, 6, "b"}}, 0xffff)),
                    {{5, "a"}, {6, "b"}}});
    // Both records use id 4, and the second is dropped even though its frame 1 would sort first.
    list.push_back({"a repeated AIFF id keeps its first marker",
                    aiffWithChunks(200, markChunk({{4, 9, "first"}, {4, 1, "second"}})),
                    {{9, "first"}}});
    list.push_back({"an AIFF name past the chunk's end drops its marker",
                    aiffWithChunks(200, markChunkWithOverlongName()),
                    {{10, "ok"}}});
    // Neither a RIFF nor a FORM signature, so nothing is read.
    list.push_back({"neither WAV nor AIFF", fixtures::bytesOf("fLaC\0\0\0\"0123456789"), {}});
    // The RIFF form type is AVI rather than WAVE, so the cue chunk inside is ignored.
    list.push_back({"a RIFF file that is no WAV",
                    fixtures::join({fixtures::bytesOf("RIFF"), le32(40), fixtures::bytesOf("AVI "),
                                    fixtures::cueChunk(cuePointsAt({1}))}),
                    {}});
    // Eleven bytes stop one short of the twelve that RIFF, its size and the WAVE type take.
    list.push_back({"eleven bytes", fixtures::bytesOf("RIFF\4\0\0\0WAV"), {}});
    return list;
}
} // namespace

TEST(FileMarkerReader, ReadsWhatTheFileSaysAndLeavesOutWhatIsDamaged)
{
    for (const auto& c : cases())
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FileMarkerReader::read(c.file.getData(), c.file.getSize(), c.length), c.expected);
    }
}

// Every prefix of a file with markers: a file cut off anywhere reads without harm and never yields a
// marker the whole file does not have.
TEST(FileMarkerReader, AFileCutOffAnywhereYieldsOnlyItsWholeMarkers)
{
    // Ids 1, 2, 3 at 30, 10, 20, named thirty, ten and twenty.
    const auto file = wav(fixtures::join({fixtures::cueChunk(fixtures::cuePointsAt({30, 10, 20})),
                                          fixtures::labelList({{1, "thirty"}, {2, "ten"}, {3, "twenty"}})}));
    const auto whole = FileMarkerReader::read(file.getData(), file.getSize());
    ASSERT_EQ(whole, (FileMarkers{{10, "ten"}, {20, "twenty"}, {30, "thirty"}}));
    // Every cut from empty up to one byte short of the whole file.
    for (size_t size = 0; size < file.getSize(); ++size)
    {
        for (const auto& marker : FileMarkerReader::read(file.getData(), size))
        {
            // A cut may lose a point or its name, but each point it yields must sit at a frame of
            // the whole read, and any name it keeps must match that one.
            const auto found = std::find_if(whole.begin(), whole.end(),
                                            [&](const FileMarker& m) { return m.frame == marker.frame; });
            ASSERT_NE(found, whole.end()) << size;
            EXPECT_TRUE(marker.label.isEmpty() || marker.label == found->label) << size;
        }
    }
}

TEST(FileMarkerReader, ReadsTheFileThroughTheSafeStream)
{
    // The marked bytes are written to disk and read back; a path with no file and the folder
    // itself both give no markers.
    fixtures::TempFolder folder;
    const auto file = folder.file("marked.wav");
    const auto bytes = wav(
        fixtures::join({fixtures::cueChunk(fixtures::cuePointsAt({40})), fixtures::labelList({{1, "go"}})}));
    ASSERT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize()));
    EXPECT_EQ(FileMarkerReader::readFile(file), (FileMarkers{{40, "go"}}));
    EXPECT_TRUE(FileMarkerReader::readFile(folder.file("missing.wav")).empty());
    EXPECT_TRUE(FileMarkerReader::readFile(folder.folder).empty()) << "a folder is no file";
}

//==================================================================================================
namespace
{
// A stream as long as a huge file, whose bytes are zeros except the pieces given, and which counts
// what it is asked to read.
class HugeSparseStream : public juce::InputStream
{
public:
    // pieces maps a start offset to bytes laid over the zeros; length is what the stream reports
    // as its size, whatever the pieces cover.
    HugeSparseStream(juce::int64 totalLength, std::map<juce::int64, juce::MemoryBlock> bytePieces)
        : length(totalLength)
        , pieces(std::move(bytePieces))
    {
    }

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return position >= length; }
    juce::int64 getPosition() override { return position; }
    bool setPosition(juce::int64 newPosition) override
    {
        // Clamps into 0..length and always reports success, so a seek past the end lands on the
        // end and isExhausted turns true.
        position = juce::jlimit((juce::int64)0, length, newPosition);
        return true;
    }

    int read(void* destination, int maxBytes) override
    {
        // Never more than the bytes left, and a negative request reads none.
        const auto n = (int)juce::jmin((juce::int64)juce::jmax(0, maxBytes), length - position);
        auto* out = static_cast<juce::uint8*>(destination);
        std::memset(out, 0, (size_t)n);
        // Copies only each piece's overlap with [position, position + n), indexed from position in
        // the output and from start in the piece.
        for (const auto& [start, piece] : pieces)
            for (juce::int64 i = juce::jmax(start, position);
                 i < juce::jmin(start + (juce::int64)piece.getSize(), position + n); ++i)
                out[i - position] = static_cast<const juce::uint8*>(piece.getData())[i - start];
        position += n;
        bytesRead += n;
        // Records the request rather than the bytes delivered, so an oversized request near the
        // end still counts against the bound.
        largestRead = juce::jmax(largestRead, maxBytes);
        return n;
    }

    juce::int64 bytesRead = 0;
    int largestRead = 0;

private:
    const juce::int64 length;
    const std::map<juce::int64, juce::MemoryBlock> pieces;
    juce::int64 position = 0;
};

// A chunk header: four-byte id, then the size, big-endian for FORM files and little-endian for
// RIFF.
juce::MemoryBlock header(const char* id, juce::uint32 size, bool bigEndian)
{
    juce::MemoryOutputStream out;
    out.write(id, 4);
    if (bigEndian)
        out.writeIntBigEndian((int)size);
    else
        out.writeInt((int)size);
    return out.getMemoryBlock();
}
} // namespace

// A 3 GB sample chunk is stepped over, not read, and a marker chunk that states a huge size and
// count in a file big enough to hold them is read no further than maxMarkers records, and a name
// no further than its cap.
TEST(FileMarkerReader, AHugeFileIsReadOnlyWhereItsMarkersAre)
{
    // 2^34 bytes: large enough that every stated size below fits inside the stream, so nothing is
    // cut off by the file's end.
    constexpr juce::int64 fileSize = (juce::int64)1 << 34;
    constexpr juce::uint32 samples = 0xc0000000u;
    // Both layouts put 20 bytes of headers before the sample body, so 28 + samples leaves eight
    // zero bytes, read as a chunk header of size 0, ahead of the marker chunk.
    const juce::int64 afterSamples = 12 + 8 + 8 + samples;

    // The LIST starts right after the cue chunk's stated 0xfffffff0 bytes, which are even and so
    // need no pad; its labl gives id 0 a 5000-letter name.
    std::map<juce::int64, juce::MemoryBlock> wavPieces{
        {0, fixtures::join({header("RIFF", 0xfffffff0u, false), fixtures::bytesOf("WAVE"),
                            header("data", samples, false)})},
        {afterSamples, fixtures::join({header("cue ", 0xfffffff0u, false), le32(0x80000000u)})},
        {afterSamples + 8 + 0xfffffff0LL,
         fixtures::join({header("LIST", 0x7ffffff0u, false), fixtures::bytesOf("adtl"),
                         header("labl", 0x7fff0000u, false), le32(0),
                         fixtures::bytesOf(std::string(5000, 'x'))})}};
    HugeSparseStream wavStream(fileSize, wavPieces);
    // The zeros of the cue table are one point (id 0, at 0) repeated; the name is cut to its cap.
    EXPECT_EQ(FileMarkerReader::read(wavStream),
              (FileMarkers{{0, juce::String::repeatedString("x", MarkerLabel::maxChars)}}));
    // No single request may exceed maxMarkers points of 24 bytes.
    EXPECT_LE(wavStream.largestRead, FileMarkerReader::maxMarkers * 24);
    // Besides the table and the name, chunk headers only: the walk over the file and over the list
    // each stop after maxChunksVisited of them.
    EXPECT_LT(wavStream.bytesRead, FileMarkerReader::maxMarkers * 24 + MarkerLabel::maxBytes +
                                       2 * HeaderBytes::maxChunksVisited * 8 + 200);

    // MARK states almost 4 GiB and a count of 65535; with zeros behind it, every record reads as
    // id 0 at frame 0 with an empty name.
    std::map<juce::int64, juce::MemoryBlock> aiffPieces{
        {0, fixtures::join({header("FORM", 0xfffffff0u, true), fixtures::bytesOf("AIFF"),
                            header("SSND", samples, true)})},
        {afterSamples, fixtures::join({header("MARK", 0xfffffff0u, true), fixtures::bytesOf("\xff\xff")})}};
    HugeSparseStream aiffStream(fileSize, aiffPieces);
    EXPECT_EQ(FileMarkerReader::read(aiffStream), (FileMarkers{{0, ""}}));
    // 2 bytes for the count plus 262 per record, the most one record can take: 2 for the id, 4 for
    // the position, and a length byte with up to 255 letters.
    EXPECT_LE(aiffStream.bytesRead, 2 + 262 * FileMarkerReader::maxMarkers + 200);
}

//==================================================================================================
TEST(MarkerLabel, DecodesUtf8OrElseLatin1AndKeepsNamesShortAndOnOneLine)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        juce::String expected;
    };
    const auto cafe = juce::String::fromUTF8("Caf\xc3\xa9");
    // An overlong form or a surrogate is not valid UTF-8, so each byte becomes its own Latin-1
    // character; in the surrogate row the 0x80 byte is a C1 control and so turns into a space.
    const Case cases[] = {
        {"UTF-8", "Caf\xc3\xa9 \xe2\x99\xaa", juce::String::fromUTF8("Caf\xc3\xa9 \xe2\x99\xaa")},
        {"Latin-1", "Caf\xe9", cafe},
        {"an overlong UTF-8 form is Latin-1", "\xc0\xaf", juce::String::fromUTF8("\xc3\x80\xc2\xaf")},
        {"a UTF-8 surrogate is Latin-1", "\xed\xa0\x80x", juce::String::fromUTF8("\xc3\xad\xc2\xa0 x")},
        {"C1 controls of Latin-1 become spaces",
         "a\x85\x9f"
         "b",
         "a  b"},
        {"trailing NULs", std::string("intro\0\0\0", 8), "intro"},
        {"what follows a NUL", std::string("a\0junk", 6), "a"},
        {"control characters become spaces", "verse\t1\r\n2", "verse 1  2"},
        {"surrounding blanks", "  chorus  ", "chorus"},
        {"empty", "", ""},
        {"only NULs", std::string("\0\0", 2), ""},
        {"300 letters keep 256", std::string(300, 'x'), juce::String::repeatedString("x", 256)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MarkerLabel::decode((const juce::uint8*)c.bytes.data(), c.bytes.size()), c.expected)
            << c.what;

    // A name of three-byte characters is read up to maxBytes, inside the 342nd: the whole ones are
    // still UTF-8.
    std::string notes;
    // 400 three-byte characters, 1200 bytes, well past both caps.
    for (int i = 0; i < 400; ++i)
        notes += "\xe2\x99\xaa";
    const auto decoded = MarkerLabel::decode((const juce::uint8*)notes.data(), notes.size());
    // The whole characters decoded are then cut to maxChars, 256 as the next line spells out.
    EXPECT_EQ(decoded.length(), MarkerLabel::maxChars);
    EXPECT_EQ(decoded, juce::String::repeatedString(juce::String::fromUTF8("\xe2\x99\xaa"), 256));
}
