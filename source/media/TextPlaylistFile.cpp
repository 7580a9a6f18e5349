#include "media/TextPlaylistFile.h"

#include "common/AtomicFileWriter.h"
#include "common/RegularFileInputStream.h"
#include "common/SafeXmlParser.h"

#include <map>

namespace
{
bool isUrl(const juce::String& entry)
{
    const auto schemeEnd = entry.indexOf("://");
    if (schemeEnd <= 0)
        return false;
    const auto scheme = entry.substring(0, schemeEnd);
    return juce::CharacterFunctions::isLetter(scheme[0]) &&
           scheme.containsOnly("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+.-");
}

void addEntry(const juce::String& entry, const juce::File& folder, TextPlaylistFile::Contents& contents)
{
    if (isUrl(entry))
    {
        contents.skipped.add(entry);
        return;
    }
    // An absolute path is kept as written, as a playlist file's is; a relative one is resolved. A
    // path that ends in blanks could not be told apart from one that does not once it is a line.
    const auto path =
        juce::File::isAbsolutePath(entry) ? entry : folder.getChildFile(entry).getFullPathName().trimEnd();
    if (path.isNotEmpty())
        contents.paths.add(path);
}

juce::StringArray linesOf(const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines(text);
    return lines;
}
} // namespace

bool TextPlaylistFile::isTextPlaylist(const juce::File& file)
{
    return file.hasFileExtension("m3u;m3u8;pls");
}

juce::String TextPlaylistFile::decode(const void* data, size_t numBytes, bool utf8)
{
    const auto* bytes = static_cast<const juce::uint8*>(data);
    // Text that is not valid UTF-8 (a list saved as .m3u8 by a player that wrote Latin-1) is read
    // as Latin-1: JUCE's strings must never hold broken UTF-8, which their readers run past.
    if (utf8 && juce::CharPointer_UTF8::isValidString(reinterpret_cast<const char*>(bytes), (int)numBytes))
    {
        // A byte order mark is no part of the first path.
        if (numBytes >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
        {
            bytes += 3;
            numBytes -= 3;
        }
        return juce::String::fromUTF8(reinterpret_cast<const char*>(bytes), (int)numBytes);
    }

    // Latin-1: every byte is the character of that number.
    juce::String text;
    text.preallocateBytes(numBytes * 2);
    for (size_t i = 0; i < numBytes; ++i)
        text += juce::String::charToString((juce::juce_wchar)bytes[i]);
    return text;
}

bool TextPlaylistFile::load(const juce::File& file, Contents& contents)
{
    contents = {};
    juce::MemoryBlock bytes;
    if (!RegularFileInputStream::readAll(file, SafeXmlParser::maxFileBytes, bytes))
        return false;

    const auto text = decode(bytes.getData(), bytes.getSize(), file.hasFileExtension("m3u8"));
    const auto folder = file.getParentDirectory();
    if (file.hasFileExtension("pls"))
        return parsePls(text, folder, contents);
    contents = parseM3u(text, folder);
    return true;
}

TextPlaylistFile::Contents TextPlaylistFile::parseM3u(const juce::String& text, const juce::File& folder)
{
    Contents contents;
    for (const auto& line : linesOf(text))
    {
        const auto entry = line.trim();
        if (entry.isNotEmpty() && !entry.startsWithChar('#'))
            addEntry(entry, folder, contents);
    }
    return contents;
}

bool TextPlaylistFile::parsePls(const juce::String& text, const juce::File& folder, Contents& contents)
{
    contents = {};
    bool inPlaylist = false;
    bool foundSection = false;
    // By number, the first of two keys with the same number counting.
    std::map<juce::int64, juce::String> files;
    for (const auto& line : linesOf(text))
    {
        const auto trimmed = line.trim();
        if (trimmed.startsWithChar('['))
        {
            inPlaylist = trimmed.equalsIgnoreCase("[playlist]");
            foundSection = foundSection || inPlaylist;
            continue;
        }
        if (!inPlaylist || !trimmed.startsWithIgnoreCase("file"))
            continue;

        const auto equals = trimmed.indexOfChar('=');
        const auto number = trimmed.substring(4, equals).trim();
        if (equals < 0 || number.isEmpty() || !number.containsOnly("0123456789") || number.length() > 18)
            continue;
        const auto value = trimmed.substring(equals + 1).trim();
        if (value.isNotEmpty())
            files.emplace(number.getLargeIntValue(), value);
    }

    for (const auto& [number, value] : files)
        addEntry(value, folder, contents);
    return foundSection;
}

bool TextPlaylistFile::saveM3u8(const juce::File& file, const juce::StringArray& paths)
{
    juce::String text = "#EXTM3U\n";
    for (const auto& path : paths)
        text << path << "\n";
    return AtomicFileWriter::write(file, text.toRawUTF8(), text.getNumBytesAsUTF8());
}
