#include "common/AtomicFileWriter.h"

bool AtomicFileWriter::write(const juce::File& target, const void* data, size_t numBytes)
{
    if (target == juce::File() || target.isDirectory())
        return false;

    // Hidden, so that a temporary file left by a crash is not offered as a playlist or a track.
    juce::TemporaryFile temporary(target, juce::TemporaryFile::useHiddenFile);
    {
        // Unbuffered: every write goes straight to the file and reports how much it took.
        juce::FileOutputStream out(temporary.getFile(), 0);
        if (!out.openedOk())
            return false;

        if (numBytes > 0 && !out.write(data, numBytes))
            return false;

        out.flush(); // fsync: the bytes are on the disk before the rename makes them the file
        if (out.getStatus().failed() || out.getPosition() != (juce::int64)numBytes)
            return false;
    }

    // The temporary file is removed by its destructor whatever happens.
    return temporary.getFile().getSize() == (juce::int64)numBytes &&
           temporary.overwriteTargetFileWithTemporary();
}

bool AtomicFileWriter::writeXml(const juce::XmlElement& element, const juce::File& target,
                                const juce::XmlElement::TextFormat& format)
{
    juce::MemoryOutputStream text;
    element.writeTo(text, format);
    return write(target, text.getData(), text.getDataSize());
}
