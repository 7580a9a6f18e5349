#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Parses the XML that reaches us from outside (data.xml, midi.map, ".config", playlist files, the
// host's state chunk) without JUCE's document-type handling. A document type lets JUCE's parser
// read any file a SYSTEM identifier names (endlessly for /dev/zero), and an entity whose value
// refers back to itself makes it recurse until the stack overflows. None of our files has a
// document type, so a document that carries one is refused whole.
//
// Threads: any; nothing is shared.
struct SafeXmlParser
{
    // Bigger files are refused unread; the largest of ours, data.xml, stays far below.
    static constexpr juce::int64 maxFileBytes = 64 * 1024 * 1024;

    // The document element, or null for a missing, unreadable, oversized, malformed file, or one
    // with a document type.
    static std::unique_ptr<juce::XmlElement> parseFile(const juce::File& file);
    static std::unique_ptr<juce::XmlElement> parseText(const juce::String& text);

    // The element of a state chunk written by AudioProcessor::copyXmlToBinary: magic number
    // 0x21324356, the text's length, the UTF-8 text. Null for anything else, as getXmlFromBinary.
    static std::unique_ptr<juce::XmlElement> parseStateChunk(const void* data, int sizeInBytes);
};
