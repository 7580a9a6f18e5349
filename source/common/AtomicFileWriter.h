#pragma once

#include <juce_core/juce_core.h>

// Writes our files (data.xml, midi.map, ".config", playlists) so that a crash or a full disk in the
// middle of a write leaves the previous file whole: the bytes go to a hidden temporary file in the
// same folder, which replaces the target only once every byte has been written and flushed.
//
// JUCE's XmlElement::writeTo(File) does the same dance but misses a short write: its buffered
// stream ignores how many bytes write() took when it flushes, so a disk that fills up part-way
// leaves a cut-off document that then replaces the good file.
//
// Threads: any; nothing is shared.
struct AtomicFileWriter
{
    // Returns true when the target now holds exactly these bytes. On failure the target is as it
    // was and the temporary file is gone.
    static bool write(const juce::File& target, const void* data, size_t numBytes);

    // The element as a document with JUCE's default text format (declaration with encoding
    // "UTF-8", no document type) unless another format is given.
    static bool writeXml(const juce::XmlElement& element, const juce::File& target,
                         const juce::XmlElement::TextFormat& format = {});
};
