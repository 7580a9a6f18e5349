#include "media/MarkerLabel.h"

namespace
{
// The bytes of a UTF-8 sequence that starts with `lead`; 0 for a byte that cannot start one.
int sequenceLength(juce::uint8 lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xc2 && lead <= 0xdf)
        return 2;
    if (lead >= 0xe0 && lead <= 0xef)
        return 3;
    if (lead >= 0xf0 && lead <= 0xf4)
        return 4;
    return 0;
}

// Strict UTF-8: no stray continuation bytes, no overlong forms, no surrogates, nothing past
// U+10FFFF. A file in Latin-1 rarely passes, so its accented letters are not shown as garbage.
bool isValidUtf8(const juce::uint8* bytes, std::size_t numBytes)
{
    for (std::size_t i = 0; i < numBytes;)
    {
        const auto lead = bytes[i];
        const auto length = sequenceLength(lead);
        if (length == 0 || i + (std::size_t)length > numBytes)
            return false;
        for (int k = 1; k < length; ++k)
            if ((bytes[i + (std::size_t)k] & 0xc0) != 0x80)
                return false;
        if (length >= 3)
        {
            const auto second = bytes[i + 1];
            if ((lead == 0xe0 && second < 0xa0) || (lead == 0xed && second > 0x9f) ||
                (lead == 0xf0 && second < 0x90) || (lead == 0xf4 && second > 0x8f))
                return false;
        }
        i += (std::size_t)length;
    }
    return true;
}

// Drops an incomplete UTF-8 sequence at the end (a name cut at maxBytes), so that the rest can
// still be read as UTF-8; the bytes are left as they are when the end is not such a sequence.
std::size_t withoutCutSequence(const juce::uint8* bytes, std::size_t numBytes)
{
    for (std::size_t back = 1; back <= 3 && back <= numBytes; ++back)
    {
        const auto byte = bytes[numBytes - back];
        if ((byte & 0xc0) == 0x80)
            continue;
        const auto length = sequenceLength(byte);
        return length > (int)back ? numBytes - back : numBytes;
    }
    return numBytes;
}

juce::String latin1(const juce::uint8* bytes, std::size_t numBytes)
{
    juce::String text;
    text.preallocateBytes(numBytes * 2 + 1);
    for (std::size_t i = 0; i < numBytes; ++i)
        text += juce::String::charToString((juce::juce_wchar)bytes[i]);
    return text;
}
} // namespace

juce::String MarkerLabel::decode(const juce::uint8* bytes, std::size_t numBytes)
{
    if (bytes == nullptr)
        return {};
    bool cut = numBytes > (std::size_t)maxBytes;
    numBytes = juce::jmin(numBytes, (std::size_t)maxBytes);
    for (std::size_t i = 0; i < numBytes; ++i)
        if (bytes[i] == 0)
        {
            numBytes = i;
            cut = false;
            break;
        }

    const auto utf8Bytes = cut ? withoutCutSequence(bytes, numBytes) : numBytes;
    auto text = isValidUtf8(bytes, utf8Bytes) ? juce::String::fromUTF8((const char*)bytes, (int)utf8Bytes)
                                              : latin1(bytes, numBytes);

    juce::String shown;
    shown.preallocateBytes((size_t)text.getNumBytesAsUTF8() + 1);
    for (auto c : text)
        shown += juce::String::charToString(c < 0x20 || (c >= 0x7f && c < 0xa0) ? (juce::juce_wchar)' ' : c);
    return shown.trim().substring(0, maxChars).trimEnd();
}
