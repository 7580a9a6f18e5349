#include "playlist/AudioFileGuard.h"

#include "playlist/HeaderSplicedInputStream.h"
#include "playlist/SndfileAudioFormat.h"
#include "playlist/SndfileAudioReader.h"

#include <cstring>
#include <filesystem>
#include <limits>

namespace
{
using juce::int64;
using juce::uint16;
using juce::uint32;
using juce::uint64;
using juce::uint8;

// A file is not walked further than this many chunks: each step costs a seek, and real files have
// a handful of chunks before their samples.
constexpr int maxChunksVisited = 4096;

bool readAt(juce::InputStream& in, int64 position, void* dest, int numBytes)
{
    return in.setPosition(position) && in.read(dest, numBytes) == numBytes;
}

bool hasId(const uint8* bytes, const char* id)
{
    return std::memcmp(bytes, id, 4) == 0;
}

uint16 le16(const uint8* p)
{
    return juce::ByteOrder::littleEndianShort(p);
}

uint32 le32(const uint8* p)
{
    return juce::ByteOrder::littleEndianInt(p);
}

uint64 le64(const uint8* p)
{
    return juce::ByteOrder::littleEndianInt64(p);
}

uint16 be16(const uint8* p)
{
    return juce::ByteOrder::bigEndianShort(p);
}

uint32 be32(const uint8* p)
{
    return juce::ByteOrder::bigEndianInt(p);
}

void appendId(juce::MemoryOutputStream& out, const char* id)
{
    out.write(id, 4);
}

bool isSupportedSampleSize(int bits)
{
    return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Checks shared by both containers; fills the derived sizes.
bool checkFrameFormat(AudioFileGuard::Layout& layout)
{
    if (layout.numChannels < 1 || layout.numChannels > AudioFileGuard::maxChannels)
        return false;
    if (!isSupportedSampleSize(layout.bitsPerSample))
        return false;
    if (!(layout.sampleRate >= 1.0 && layout.sampleRate <= AudioFileGuard::maxSampleRate))
        return false;
    layout.bytesPerFrame = layout.numChannels * layout.bitsPerSample / 8;
    return true;
}

// The sample bytes a data chunk really holds: no more than declared, no more than the file has,
// whole frames only.
void clampData(AudioFileGuard::Layout& layout, int64 declaredBytes, int64 fileSize, int64 maxFrames)
{
    const auto available = juce::jmax((int64)0, fileSize - layout.dataStart);
    const auto usable = juce::jmin(juce::jmax((int64)0, declaredBytes), available);
    layout.numFrames = juce::jmin(usable / layout.bytesPerFrame, maxFrames);
    layout.dataBytes = layout.numFrames * layout.bytesPerFrame;
}

//==================================================================================================
// WAV (RIFF and RF64)

// KSDATAFORMAT_SUBTYPE_PCM and _IEEE_FLOAT share everything but their first four bytes.
const uint8 subFormatTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};

struct WavFormat
{
    bool found = false;
    bool isFloat = false;
};

bool parseWavFormatChunk(juce::InputStream& in, int64 body, uint32 size, AudioFileGuard::Layout& layout,
                         WavFormat& format)
{
    if (size < 16)
        return false;

    uint8 fmt[40] = {};
    const auto numBytes = (int)juce::jmin((uint32)sizeof(fmt), size);
    if (!readAt(in, body, fmt, numBytes))
        return false;

    const auto tag = le16(fmt);
    layout.numChannels = le16(fmt + 2);
    layout.sampleRate = (double)le32(fmt + 4);
    const auto blockAlign = (int)le16(fmt + 12);
    layout.bitsPerSample = le16(fmt + 14);

    if (tag == 1)
        format.isFloat = false;
    else if (tag == 3)
        format.isFloat = true;
    else if (tag == 0xfffe)
    {
        // WAVE_FORMAT_EXTENSIBLE: the sub-format GUID decides.
        if (size < 40 || le16(fmt + 16) < 22)
            return false;
        if (std::memcmp(fmt + 28, subFormatTail, sizeof(subFormatTail)) != 0)
            return false;
        const auto subFormat = le32(fmt + 24);
        if (subFormat != 1 && subFormat != 3)
            return false;
        format.isFloat = subFormat == 3;
    }
    else
        return false;

    if (!checkFrameFormat(layout))
        return false;
    if (format.isFloat && layout.bitsPerSample != 32)
        return false;
    // The readers step through the samples by channels × bits / 8 and ignore the block size: a file
    // whose frames are laid out otherwise (a zero block size, padded containers) would decode as
    // noise.
    if (blockAlign != layout.bytesPerFrame)
        return false;

    format.found = true;
    return true;
}

juce::MemoryBlock makeWavHeader(const AudioFileGuard::Layout& layout, bool isFloat)
{
    juce::MemoryOutputStream out;
    const auto dataBytes = (uint64)layout.dataBytes;
    const bool rf64 = dataBytes > 0xffffffffULL - 100;

    appendId(out, rf64 ? "RF64" : "RIFF");
    const uint64 riffSize = 4 + (rf64 ? 8 + 28 : 0) + 8 + 16 + 8 + dataBytes;
    out.writeInt(rf64 ? -1 : (int)(uint32)riffSize);
    appendId(out, "WAVE");

    if (rf64)
    {
        appendId(out, "ds64");
        out.writeInt(28);
        out.writeInt64((int64)riffSize);
        out.writeInt64((int64)dataBytes);
        out.writeInt64(layout.numFrames);
        out.writeInt(0);
    }

    appendId(out, "fmt ");
    out.writeInt(16);
    out.writeShort((short)(isFloat ? 3 : 1));
    out.writeShort((short)layout.numChannels);
    out.writeInt((int)layout.sampleRate);
    out.writeInt((int)layout.sampleRate * layout.bytesPerFrame);
    out.writeShort((short)layout.bytesPerFrame);
    out.writeShort((short)layout.bitsPerSample);

    appendId(out, "data");
    out.writeInt(rf64 ? -1 : (int)(uint32)dataBytes);
    return out.getMemoryBlock();
}

std::optional<AudioFileGuard::Layout> inspectWav(juce::InputStream& in, int64 fileSize, bool rf64)
{
    AudioFileGuard::Layout layout;
    layout.container = AudioFileGuard::Container::wav;
    WavFormat format;
    bool haveData = false;
    bool haveDs64 = false;
    uint64 ds64DataSize = 0;
    int64 declaredDataBytes = 0;

    int64 position = 12;
    for (int chunk = 0; chunk < maxChunksVisited && position + 8 <= fileSize; ++chunk)
    {
        uint8 head[8];
        if (!readAt(in, position, head, 8))
            return std::nullopt;

        const auto size = le32(head + 4);
        const auto body = position + 8;

        if (hasId(head, "ds64"))
        {
            uint8 ds64[28];
            if (size < 28 || !readAt(in, body, ds64, 28))
                return std::nullopt;
            ds64DataSize = le64(ds64 + 8);
            haveDs64 = true;
        }
        else if (hasId(head, "fmt "))
        {
            if (format.found || !parseWavFormatChunk(in, body, size, layout, format))
                return std::nullopt;
        }
        else if (hasId(head, "data") && !haveData)
        {
            haveData = true;
            layout.dataStart = body;
            if (rf64 && size == 0xffffffffu)
            {
                if (!haveDs64)
                    return std::nullopt;
                // Only compared with the file's size, never allocated or added to.
                declaredDataBytes = (int64)juce::jmin(ds64DataSize, (uint64)fileSize);
            }
            else
                declaredDataBytes = (int64)size;

            if (format.found)
                break;
            // The format chunk may follow the samples, but only if the samples end inside the file.
            position = body + declaredDataBytes + (declaredDataBytes & 1);
            continue;
        }

        position = body + (int64)size + (int64)(size & 1);
    }

    if (!format.found || !haveData)
        return std::nullopt;

    clampData(layout, declaredDataBytes, fileSize, std::numeric_limits<int64>::max());
    layout.declaredFrames = declaredDataBytes / layout.bytesPerFrame;
    layout.header = makeWavHeader(layout, format.isFloat);
    return layout;
}

//==================================================================================================
// AIFF and AIFF-C

struct AiffCommon
{
    bool found = false;
    uint32 numFrames = 0;
    uint8 rate[10] = {};
    char compression[4] = {'N', 'O', 'N', 'E'};
};

// The sample rate exactly as JUCE's AIFF reader derives it from the 80-bit float, so that the
// checked value is the one the reader will use; 0 where that reader refuses the value.
double aiffSampleRate(const uint8* rate)
{
    const int byte0 = rate[0];
    if ((byte0 & 0x80) != 0 || byte0 <= 0x3f || byte0 > 0x40 || (byte0 == 0x40 && rate[1] > 0x1c))
        return 0.0;
    return (double)(be32(rate + 2) >> (16414 - be16(rate)));
}

bool parseAiffCommon(juce::InputStream& in, int64 body, uint32 size, bool isAifc,
                     AudioFileGuard::Layout& layout, AiffCommon& common)
{
    if (size < 18)
        return false;

    uint8 comm[22] = {};
    const auto numBytes = isAifc && size >= 22 ? 22 : 18;
    if (!readAt(in, body, comm, numBytes))
        return false;

    layout.numChannels = be16(comm);
    common.numFrames = be32(comm + 2);
    layout.bitsPerSample = be16(comm + 6);
    std::memcpy(common.rate, comm + 8, 10);
    layout.sampleRate = aiffSampleRate(common.rate);

    if (isAifc)
    {
        if (size < 22)
            return false;
        std::memcpy(common.compression, comm + 18, 4);
    }

    const auto isCompression = [&common](const char* id)
    { return std::memcmp(common.compression, id, 4) == 0; };
    const bool isFloat = isCompression("fl32") || isCompression("FL32");
    if (!(isCompression("NONE") || isCompression("twos") || isCompression("sowt") || isFloat))
        return false;
    if (!checkFrameFormat(layout) || (isFloat && layout.bitsPerSample != 32))
        return false;

    common.found = true;
    return true;
}

juce::MemoryBlock makeAiffHeader(const AudioFileGuard::Layout& layout, const AiffCommon& common)
{
    juce::MemoryOutputStream out;
    const auto dataBytes = (uint32)layout.dataBytes;

    appendId(out, "FORM");
    out.writeIntBigEndian((int)(4 + 8 + 24 + 8 + 8 + dataBytes));
    appendId(out, "AIFC");

    appendId(out, "COMM");
    out.writeIntBigEndian(24);
    out.writeShortBigEndian((short)layout.numChannels);
    out.writeIntBigEndian((int)layout.numFrames);
    out.writeShortBigEndian((short)layout.bitsPerSample);
    out.write(common.rate, 10);
    out.write(common.compression, 4);
    out.writeShort(0); // empty compression name, padded to an even length

    appendId(out, "SSND");
    out.writeIntBigEndian((int)(8 + dataBytes));
    out.writeIntBigEndian(0); // offset
    out.writeIntBigEndian(0); // block size
    return out.getMemoryBlock();
}

std::optional<AudioFileGuard::Layout> inspectAiff(juce::InputStream& in, int64 fileSize, bool isAifc)
{
    AudioFileGuard::Layout layout;
    layout.container = AudioFileGuard::Container::aiff;
    AiffCommon common;
    bool haveSound = false;
    int64 declaredDataBytes = 0;

    int64 position = 12;
    for (int chunk = 0; chunk < maxChunksVisited && position + 8 <= fileSize; ++chunk)
    {
        uint8 head[8];
        if (!readAt(in, position, head, 8))
            return std::nullopt;

        const auto size = be32(head + 4);
        const auto body = position + 8;

        if (hasId(head, "COMM"))
        {
            if (common.found || !parseAiffCommon(in, body, size, isAifc, layout, common))
                return std::nullopt;
        }
        else if (hasId(head, "SSND") && !haveSound)
        {
            uint8 ssnd[8];
            if (size < 8 || !readAt(in, body, ssnd, 8))
                return std::nullopt;
            const auto offset = (int64)be32(ssnd);
            haveSound = true;
            layout.dataStart = body + 8 + offset;
            declaredDataBytes = (int64)size - 8 - offset;
            if (common.found)
                break;
        }

        position = body + (int64)size + (int64)(size & 1);
    }

    if (!common.found || !haveSound)
        return std::nullopt;

    // The reader reads the frame count as a signed 32-bit number, and the header we write must
    // describe the samples with 32-bit sizes.
    const auto maxFrames = juce::jmin((int64)common.numFrames, (int64)0x7fffffff,
                                      ((int64)0xffffffff - 64) / layout.bytesPerFrame);
    clampData(layout, declaredDataBytes, fileSize, maxFrames);
    layout.declaredFrames = (int64)common.numFrames;
    layout.header = makeAiffHeader(layout, common);
    return layout;
}

//==================================================================================================
// Everything else

// Such a file is read by the guard or not at all, whatever else its bytes might be taken for.
bool claimsWavOrAiff(juce::InputStream& in)
{
    uint8 head[4];
    if (!readAt(in, 0, head, 4))
        return false;
    return hasId(head, "RIFF") || hasId(head, "RF64") || hasId(head, "FORM");
}
} // namespace

//==================================================================================================
std::optional<AudioFileGuard::Layout> AudioFileGuard::inspect(juce::InputStream& stream)
{
    const auto fileSize = stream.getTotalLength();
    uint8 head[12];
    if (fileSize < 12 || !readAt(stream, 0, head, 12))
        return std::nullopt;

    if ((hasId(head, "RIFF") || hasId(head, "RF64")) && hasId(head + 8, "WAVE"))
        return inspectWav(stream, fileSize, hasId(head, "RF64"));
    if (hasId(head, "FORM") && (hasId(head + 8, "AIFF") || hasId(head + 8, "AIFC")))
        return inspectAiff(stream, fileSize, hasId(head + 8, "AIFC"));
    return std::nullopt;
}

bool AudioFileGuard::isRegularFile(const juce::File& file)
{
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::u8path(file.getFullPathName().toStdString()),
                                            error);
}

std::unique_ptr<juce::InputStream> AudioFileGuard::createCheckedStream(const juce::File& file)
{
    if (!isRegularFile(file))
        return nullptr;
    auto stream = std::make_unique<juce::FileInputStream>(file);
    if (!stream->openedOk())
        return nullptr;

    auto layout = inspect(*stream);
    if (!layout)
    {
        // A compressed file goes to its reader as it is: libsndfile checks what it reads. A file
        // that claims to be WAV or AIFF never gets past the guard.
        if (!claimsWavOrAiff(*stream) && SndfileAudioReader::recognises(*stream) && stream->setPosition(0))
            return stream;
        return nullptr;
    }

    return std::make_unique<HeaderSplicedInputStream>(std::move(layout->header), std::move(stream),
                                                      layout->dataStart, layout->dataBytes);
}

std::unique_ptr<juce::AudioFormatReader>
AudioFileGuard::createCheckedReader(juce::AudioFormatManager& formatManager, const juce::File& file)
{
    if (!isRegularFile(file))
        return nullptr;
    auto stream = std::make_unique<juce::FileInputStream>(file);
    if (!stream->openedOk())
        return nullptr;

    auto layout = inspect(*stream);
    if (!layout)
        return claimsWavOrAiff(*stream)
                   ? nullptr
                   : SndfileAudioFormat::createRegisteredReader(formatManager, std::move(stream));

    auto* format =
        formatManager.findFormatForFileExtension(layout->container == Container::wav ? "wav" : "aiff");
    if (format == nullptr)
        return nullptr;

    const auto numFrames = layout->numFrames;
    // The format deletes the stream itself when it cannot open it.
    auto* spliced = new HeaderSplicedInputStream(std::move(layout->header), std::move(stream),
                                                 layout->dataStart, layout->dataBytes);
    std::unique_ptr<juce::AudioFormatReader> reader(format->createReaderFor(spliced, true));
    if (reader == nullptr)
        return nullptr;

    // Our header states the length, but the reader is the one the table and the engine ask.
    if (reader->lengthInSamples != numFrames || reader->sampleRate <= 0.0)
        return nullptr;
    return reader;
}
