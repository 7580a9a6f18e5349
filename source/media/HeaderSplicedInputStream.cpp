/*
 * Presents a header held in memory, followed by a window of another stream, as one seekable
 * stream. A single logical `position` drives everything: reads below the header's size copy from
 * the header, and the rest map to `bodyStart` plus the offset into the body. The total length is
 * fixed when the stream is built, with a negative body length taken as zero.
 */
#include "media/HeaderSplicedInputStream.h"

HeaderSplicedInputStream::HeaderSplicedInputStream(juce::MemoryBlock headerBytes,
                                                   std::unique_ptr<juce::InputStream> bodyStream,
                                                   juce::int64 start, juce::int64 length)
    : header(std::move(headerBytes))
    , body(std::move(bodyStream))
    , bodyStart(start)
    , bodyLength(juce::jmax((juce::int64)0, length))
{
}

juce::int64 HeaderSplicedInputStream::getTotalLength()
{
    return (juce::int64)header.getSize() + bodyLength;
}

bool HeaderSplicedInputStream::isExhausted()
{
    return position >= getTotalLength();
}

int HeaderSplicedInputStream::read(void* destBuffer, int maxBytesToRead)
{
    auto* dest = static_cast<char*>(destBuffer);
    int bytesRead = 0;
    const auto headerSize = (juce::int64)header.getSize();

    // One call can cross from the header into the body.
    while (bytesRead < maxBytesToRead && position < getTotalLength())
    {
        const auto wanted = (juce::int64)(maxBytesToRead - bytesRead);
        int numThisTime = 0;

        if (position < headerSize)
        {
            numThisTime = (int)juce::jmin(wanted, headerSize - position);
            std::memcpy(dest + bytesRead, static_cast<const char*>(header.getData()) + position,
                        (size_t)numThisTime);
        }
        else
        {
            const auto offsetInBody = position - headerSize;
            // Keeps reads inside the window. With a 44-byte header, `bodyLength` 1000, position
            // 1040 and 100 wanted, `offsetInBody` is 996 and only 4 bytes are read.
            const auto toRead = (int)juce::jmin(wanted, bodyLength - offsetInBody);
            // The body is sought on every pass, because setPosition() moves only the logical
            // position.
            if (!body->setPosition(bodyStart + offsetInBody))
                break;
            numThisTime = body->read(dest + bytesRead, toRead);
            // The file may have shrunk since it was checked: what is missing reads as nothing.
            if (numThisTime <= 0)
                break;
        }

        bytesRead += numThisTime;
        position += numThisTime;
    }

    return bytesRead;
}

juce::int64 HeaderSplicedInputStream::getPosition()
{
    return position;
}

bool HeaderSplicedInputStream::setPosition(juce::int64 newPosition)
{
    // Out of range, the position stops at the nearest end and the call returns false. With a total
    // of 1044, a request for 2000 leaves the position at 1044.
    position = juce::jlimit((juce::int64)0, getTotalLength(), newPosition);
    return position == newPosition;
}
