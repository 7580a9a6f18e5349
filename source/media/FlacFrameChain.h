#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Whether a FLAC file is whole, read from its frame headers and checksums without decoding: every
// frame's header checksum (CRC-8) and frame checksum (CRC-16) hold, the frames follow one another
// with no gap and no bytes after the last, and their blocks add up to the samples STREAMINFO
// records. libFLAC stops decoding at a damaged frame while STREAMINFO still records the full
// length; only for a whole file is that length what decodes.
//
// Threads: any; reads the stream it is given from its start.
class FlacFrameChain
{
public:
    // STREAMINFO's total samples when the stream is whole; nothing otherwise (or when STREAMINFO
    // records no total).
    static std::optional<juce::int64> totalSamplesOfWholeStream(juce::InputStream& stream);

    // The block size a frame header at `bytes` declares, when it is a valid header whose CRC-8
    // holds (`size`: the bytes available from there); nothing otherwise. Pure.
    static std::optional<int> blockSizeOfHeader(const juce::uint8* bytes, size_t size);
};
