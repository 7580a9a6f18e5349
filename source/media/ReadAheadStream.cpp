/*
 * Keeps one block of the source in memory and serves reads from it while the position falls inside
 * it. Outside the block, read refills it at the position, or reads straight into the caller when
 * the rest of the request is at least a block long. The position is kept here, apart from the
 * source's, and the source is set to it before every read from it.
 */
#include "media/ReadAheadStream.h"

ReadAheadStream::ReadAheadStream(juce::InputStream& sourceToRead, int bytesPerBlock)
    : source(sourceToRead)
    , blockSize(bytesPerBlock)
{
    block.malloc((size_t)blockSize);
}

juce::int64 ReadAheadStream::getTotalLength()
{
    return source.getTotalLength();
}

bool ReadAheadStream::isExhausted()
{
    return position >= getTotalLength();
}

bool ReadAheadStream::setPosition(juce::int64 newPosition)
{
    const auto length = getTotalLength();
    // A negative length is taken as unknown, and then any non-negative position is accepted.
    if (newPosition < 0 || (length >= 0 && newPosition > length))
        return false;
    position = newPosition;
    return true;
}

bool ReadAheadStream::fillAt(juce::int64 start)
{
    // The block is marked empty before the seek, so a failed fill leaves no stale bytes counted as
    // held.
    blockStart = start;
    blockBytes = 0;
    if (!source.setPosition(start))
        return false;
    const auto got = source.read(block.get(), blockSize);
    // A negative result from the source counts as zero bytes.
    blockBytes = juce::jmax(0, got);
    return blockBytes > 0;
}

int ReadAheadStream::read(void* destination, int maxBytes)
{
    auto* out = static_cast<char*>(destination);
    int done = 0;
    while (done < maxBytes)
    {
        // E.g. a block starting at 65536 holding 65536 bytes serves positions 65536 to 131071.
        const bool inBlock = position >= blockStart && position < blockStart + blockBytes;
        if (!inBlock)
        {
            // A request larger than a block goes straight to the source.
            if (maxBytes - done >= blockSize)
            {
                if (!source.setPosition(position))
                    break;
                const auto got = source.read(out + done, maxBytes - done);
                if (got <= 0)
                    break;
                done += got;
                position += got;
                continue;
            }
            if (!fillAt(position))
                break;
        }
        const auto offset = (int)(position - blockStart);
        // The copy stops at the block's end, and the loop then refills or reads direct for the
        // rest.
        const auto count = juce::jmin(maxBytes - done, blockBytes - offset);
        std::memcpy(out + done, block.get() + offset, (size_t)count);
        done += count;
        position += count;
    }
    // Fewer than maxBytes when the source ends or a seek or read fails.
    return done;
}
