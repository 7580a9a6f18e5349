#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

// The text of a marker's name as a file stores it: a run of bytes in no stated encoding, often
// ended by one or more NULs. Pure; any thread.
namespace MarkerLabel
{
// No more characters than this are kept: a name is a caption on the waveform and a menu item.
constexpr int maxChars = 256;
// No more bytes than this are read from a file for one name: maxChars characters of UTF-8.
constexpr int maxBytes = 4 * maxChars;

// The bytes up to the first NUL, as UTF-8 when they are valid UTF-8 and as Latin-1 otherwise,
// with control characters turned into spaces, surrounding white space trimmed and the length cut to
// maxChars. A name cut off inside a UTF-8 character (by maxBytes) loses that character only.
juce::String decode(const juce::uint8* bytes, std::size_t numBytes);
} // namespace MarkerLabel
