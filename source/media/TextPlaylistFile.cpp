#include "media/TextPlaylistFile.h"

#include "common/AtomicFileWriter.h"
#include "common/NativePath.h"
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

int hexValue(juce::juce_wchar c)
{
    return c >= '0' && c <= '9'   ? (int)(c - '0')
           : c >= 'a' && c <= 'f' ? (int)(c - 'a') + 10
           : c >= 'A' && c <= 'F' ? (int)(c - 'A') + 10
                                  : -1;
}

// "%XX" are bytes of the name; the bytes are a name as the system holds it, UTF-8 or not.
juce::String percentDecoded(const juce::String& text)
{
    const auto bytes = NativePath::toNative(text);
    std::string decoded;
    decoded.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        const auto high = i + 2 < bytes.size() ? hexValue((unsigned char)bytes[i + 1]) : -1;
        const auto low = i + 2 < bytes.size() ? hexValue((unsigned char)bytes[i + 2]) : -1;
        if (bytes[i] == '%' && high >= 0 && low >= 0)
        {
            decoded.push_back((char)(high * 16 + low));
            i += 2;
            continue;
        }
        decoded.push_back(bytes[i]);
    }
    return NativePath::fromNative(decoded);
}

void addEntry(const juce::String& written, const juce::File& folder, TextPlaylistFile::Contents& contents)
{
    const auto filePath = TextPlaylistFile::pathOfFileUrl(written);
    const auto& entry = filePath.has_value() ? *filePath : written;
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
    // A byte order mark is no part of the first path, and says the list was written as UTF-8.
    if (numBytes >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
    {
        bytes += 3;
        numBytes -= 3;
        utf8 = true;
    }
    // Text that is not valid UTF-8 (a list saved as .m3u8 by a player that wrote Latin-1) is read
    // as Latin-1: JUCE's strings must never hold broken UTF-8, which their readers run past.
    if (utf8 && juce::CharPointer_UTF8::isValidString(reinterpret_cast<const char*>(bytes), (int)numBytes))
        return juce::String::fromUTF8(reinterpret_cast<const char*>(bytes), (int)numBytes);

    // Latin-1: every byte is the character of that number. Converted into one buffer: appending
    // to a juce::String measures the whole string each time, which took minutes for a long list.
    std::string converted;
    converted.reserve(numBytes * 2);
    for (size_t i = 0; i < numBytes; ++i)
    {
        if (bytes[i] < 0x80)
        {
            converted.push_back((char)bytes[i]);
            continue;
        }
        converted.push_back((char)(0xc0 | (bytes[i] >> 6)));
        converted.push_back((char)(0x80 | (bytes[i] & 0x3f)));
    }
    return juce::String::fromUTF8(converted.data(), (int)converted.size());
}

std::optional<juce::String> TextPlaylistFile::pathOfFileUrl(const juce::String& entry)
{
    if (!entry.startsWithIgnoreCase("file://"))
        return std::nullopt;
    auto rest = entry.substring(7);
    if (rest.startsWithIgnoreCase("localhost/"))
        rest = rest.substring(9);
    // Another host's file is no file of ours.
    if (!rest.startsWithChar('/'))
        return std::nullopt;
    return percentDecoded(rest);
}

bool TextPlaylistFile::load(const juce::File& file, Contents& contents, const StopCheck& shouldStop)
{
    contents = {};
    juce::MemoryBlock bytes;
    if (!RegularFileInputStream::readAll(file, SafeXmlParser::maxFileBytes, bytes))
        return false;

    const auto pls = file.hasFileExtension("pls");
    const auto text = decode(bytes.getData(), bytes.getSize(), pls || file.hasFileExtension("m3u8"));
    const auto folder = file.getParentDirectory();
    return pls ? parsePls(text, folder, contents, shouldStop) : parseM3u(text, folder, contents, shouldStop);
}

bool TextPlaylistFile::parseM3u(const juce::String& text, const juce::File& folder, Contents& contents,
                                const StopCheck& shouldStop)
{
    contents = {};
    for (const auto& line : linesOf(text))
    {
        if (shouldStop != nullptr && shouldStop())
        {
            contents = {};
            return false;
        }
        const auto entry = line.trim();
        if (entry.isNotEmpty() && !entry.startsWithChar('#'))
            addEntry(entry, folder, contents);
    }
    return true;
}

bool TextPlaylistFile::parsePls(const juce::String& text, const juce::File& folder, Contents& contents,
                                const StopCheck& shouldStop)
{
    contents = {};
    bool inPlaylist = false;
    bool foundSection = false;
    // By number, the first of two keys with the same number counting.
    std::map<juce::int64, juce::String> files;
    for (const auto& line : linesOf(text))
    {
        if (shouldStop != nullptr && shouldStop())
            return false;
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
    {
        if (shouldStop != nullptr && shouldStop())
        {
            contents = {};
            return false;
        }
        addEntry(value, folder, contents);
    }
    return foundSection;
}

bool TextPlaylistFile::saveM3u8(const juce::File& file, const juce::StringArray& paths)
{
    juce::String text = "#EXTM3U\n";
    for (const auto& path : paths)
        text << path << "\n";
    return AtomicFileWriter::write(file, text.toRawUTF8(), text.getNumBytesAsUTF8());
}
