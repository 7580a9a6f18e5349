#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// The framing of the host's state chunk, as AudioProcessor::copyXmlToBinary writes it and every
// project saved with this plug-in holds it: the magic number 0x21324356 and the text's length in
// bytes (both 32-bit little-endian), the UTF-8 XML text, a zero byte. The one place that knows it:
// the processor, the tests and the tools that write projects go through here.
//
// Threads: any; nothing is shared.
namespace StateChunk
{
constexpr juce::uint32 magic = 0x21324356;
// The document element's name, kept from the first version.
constexpr const char* tagName = "MYPLUGINSETTINGS";

// Frames the text into `destination`, replacing what it held.
void wrap(const juce::String& xmlText, juce::MemoryBlock& destination);
juce::MemoryBlock wrap(const juce::String& xmlText);

// The text of a chunk with a valid frame; empty for anything else. The stored length wins over
// the block's size where it is the shorter, as in the framework's reader.
juce::String textOf(const void* data, int sizeInBytes);
inline juce::String textOf(const juce::MemoryBlock& block)
{
    return textOf(block.getData(), (int)block.getSize());
}

// The document element, parsed safely (see SafeXmlParser); null for a bad frame or bad XML. The
// element's name is not checked.
std::unique_ptr<juce::XmlElement> unwrap(const void* data, int sizeInBytes);
} // namespace StateChunk
