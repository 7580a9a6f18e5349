#pragma once

#include <juce_core/juce_core.h>

#include <string>

// A file name as the system holds it (any bytes but NUL and "/") and as a juce::String, which can
// only hold valid UTF-8: a byte that is no part of a valid UTF-8 sequence becomes the character
// U+DC00 plus the byte (the escape Python's file functions use), and goes back to that byte on the
// way to the system. No valid UTF-8 name holds those characters, so the two ways are exact
// inverses: a file whose name was written in Latin-1 is listed, played and named as it is.
//
// Everything that hands a path to the system (open, stat, realpath, opendir) takes it from
// toNative(); everything that takes a name from the system (readdir, argv) gives it to fromNative().
//
// Threads: any; pure functions.
struct NativePath
{
    static juce::String fromNative(const char* bytes, size_t numBytes);
    static juce::String fromNative(const std::string& bytes)
    {
        return fromNative(bytes.data(), bytes.size());
    }
    static std::string toNative(const juce::String& text);
    static std::string toNative(const juce::File& file) { return toNative(file.getFullPathName()); }

    // The number of bytes of the valid UTF-8 sequence at the start of `bytes` (of `available`
    // bytes), or 0 when it starts with none: no overlong forms, no surrogates, nothing past U+10FFFF.
    static int validSequenceLength(const unsigned char* bytes, size_t available);
};
