#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Parses the XML that reaches us from outside (data.xml, midi.map, ".config", playlist files, the
// host's state chunk, through StateChunk) without JUCE's document-type handling. A document type lets JUCE's
// parser read any file a SYSTEM identifier names (endlessly for /dev/zero), and an entity whose value refers
// back to itself makes it recurse until the stack overflows. None of our files has a document type, so a
// document that declares one is refused whole. The words alone are not markup: a comment, a text or an
// attribute value may hold them, and such a file may hold a user's points.
//
// Threads: any; nothing is shared.
struct SafeXmlParser
{
    // Bigger files are refused unread: far above a playlist, midi.map or ".config".
    static constexpr juce::int64 maxFileBytes = 64 * 1024 * 1024;
    // data.xml grows by about 130 bytes per file ever played, so a big library outgrows the cap
    // above; a refused store loses its points, so its cap only guards against a runaway file.
    static constexpr juce::int64 maxSettingsStoreBytes = 512 * 1024 * 1024;

    // The document element, or null for a missing, unreadable, oversized, malformed file, or one
    // with a document type.
    static std::unique_ptr<juce::XmlElement> parseFile(const juce::File& file,
                                                       juce::int64 maxBytes = maxFileBytes);
    static std::unique_ptr<juce::XmlElement> parseText(const juce::String& text);
};
