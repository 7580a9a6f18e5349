#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Whether an Ogg file is whole, read from its page headers and checksums without decoding: one
// logical stream whose pages all carry the right checksum, numbered without a gap, the last marked
// as the end of the stream and followed by nothing. libsndfile stops decoding at a damaged or
// missing page while the last page still records the full length; only for a whole file is that
// length what decodes.
//
// Threads: any; reads the stream it is given from its start.
class OggPageChain
{
public:
    // The granule position of the last page of a whole stream; nothing when the stream is not whole.
    static std::optional<juce::int64> lastGranuleOfWholeStream(juce::InputStream& stream);

    // The Ogg checksum (polynomial 0x04c11db7, no reflection, starting at zero) of `size` bytes.
    static juce::uint32 checksum(const juce::uint8* bytes, size_t size, juce::uint32 running = 0);
};
