/*
 * Converts names between system bytes and juce::String. fromNative copies each valid UTF-8
 * sequence unchanged and turns each other byte into one escape character. toNative turns those
 * characters back into single bytes and writes everything else as UTF-8.
 */
#include "common/NativePath.h"

namespace
{
constexpr juce::juce_wchar escapeBase = 0xdc00;
// Only U+DC80..U+DCFF are escapes: a byte below 0x80 is always valid on its own, so escapeBase
// plus a byte never falls below firstEscape.
constexpr juce::juce_wchar firstEscape = 0xdc80;
constexpr juce::juce_wchar lastEscape = 0xdcff;

bool isContinuation(unsigned char byte)
{
    return (byte & 0xc0) == 0x80;
}

void appendUtf8(std::string& out, juce::juce_wchar c)
{
    char buffer[8] = {};
    juce::CharPointer_UTF8 writer(buffer);
    writer.write(c);
    out.append(buffer, (size_t)(writer.getAddress() - buffer));
}
} // namespace

int NativePath::validSequenceLength(const unsigned char* bytes, size_t available)
{
    const auto lead = bytes[0];
    if (lead < 0x80)
        return 1;
    // The second byte's allowed range rules out overlong forms, surrogates and values past U+10FFFF.
    int length = 0;
    unsigned char low = 0x80, high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf)
        length = 2;
    else if (lead >= 0xe0 && lead <= 0xef)
    {
        length = 3;
        // For example, lead 0xe0 needs a second byte in 0xa0..0xbf and lead 0xed one in
        // 0x80..0x9f; other three-byte leads allow 0x80..0xbf.
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    }
    else if (lead >= 0xf0 && lead <= 0xf4)
    {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    }
    // Checked before bytes[1] is read, so a sequence cut off at the end of the name is escaped one
    // byte at a time.
    if (length == 0 || available < (size_t)length || bytes[1] < low || bytes[1] > high)
        return 0;
    for (int i = 2; i < length; ++i)
        if (!isContinuation(bytes[i]))
            return 0;
    return length;
}

juce::String NativePath::fromNative(const char* text, size_t numBytes)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::string utf8;
    utf8.reserve(numBytes + numBytes / 2);
    for (size_t i = 0; i < numBytes;)
    {
        const auto length = validSequenceLength(bytes + i, numBytes - i);
        if (length == 0)
        {
            // A lone byte 0xe9 becomes U+DCE9, which takes three bytes in UTF-8.
            appendUtf8(utf8, escapeBase + bytes[i]);
            ++i;
            continue;
        }
        utf8.append(text + i, (size_t)length);
        i += (size_t)length;
    }
    return juce::String::fromUTF8(utf8.data(), (int)utf8.size());
}

std::string NativePath::toNative(const juce::String& text)
{
    std::string bytes;
    bytes.reserve((size_t)text.getNumBytesAsUTF8());
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c >= firstEscape && c <= lastEscape)
            bytes.push_back((char)(unsigned char)(c - escapeBase));
        else
            appendUtf8(bytes, c);
    }
    return bytes;
}
