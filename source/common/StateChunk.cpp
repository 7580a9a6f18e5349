/*
 * Frames XML text as the host's state chunk and reads it back. wrap writes the magic, the text's
 * UTF-8 length and the text with its zero byte; textOf checks that frame and returns the text;
 * unwrap passes that text to SafeXmlParser.
 */
#include "common/StateChunk.h"

#include "common/SafeXmlParser.h"

#include <cstring>

namespace StateChunk
{
void wrap(const juce::String& xmlText, juce::MemoryBlock& destination)
{
    const auto numBytes = xmlText.getNumBytesAsUTF8();
    // Eight header bytes, the text, then its zero byte: "abc" gives 12 bytes, while the stored
    // length stays 3.
    destination.setSize(8 + numBytes + 1, true);
    auto* bytes = static_cast<char*>(destination.getData());
    const auto littleEndianMagic = juce::ByteOrder::swapIfBigEndian(magic);
    const auto length = juce::ByteOrder::swapIfBigEndian((juce::uint32)numBytes);
    std::memcpy(bytes, &littleEndianMagic, 4);
    std::memcpy(bytes + 4, &length, 4);
    xmlText.copyToUTF8(bytes + 8, numBytes + 1);
}

juce::MemoryBlock wrap(const juce::String& xmlText)
{
    juce::MemoryBlock block;
    wrap(xmlText, block);
    return block;
}

juce::String textOf(const void* data, int sizeInBytes)
{
    // The checks of AudioProcessor::getXmlFromBinary, whose parsing we replace.
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt(data) != magic)
        return {};
    const auto* bytes = static_cast<const char*>(data);
    // Read as an int, a stored length above INT_MAX turns negative and is refused below.
    const auto storedLength = (int)juce::ByteOrder::littleEndianInt(bytes + 4);
    if (storedLength <= 0)
        return {};
    return juce::String::fromUTF8(bytes + 8, juce::jmin(sizeInBytes - 8, storedLength));
}

std::unique_ptr<juce::XmlElement> unwrap(const void* data, int sizeInBytes)
{
    const auto text = textOf(data, sizeInBytes);
    return text.isEmpty() ? nullptr : SafeXmlParser::parseText(text);
}
} // namespace StateChunk
