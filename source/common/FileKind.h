#pragma once

#include <juce_core/juce_core.h>

// What a path names, links followed, from one stat() of its NativePath bytes.
//
// juce::File::isDirectory tests the S_IFDIR bit of the mode, which a Unix socket's mode has too
// (S_IFSOCK is S_IFDIR | S_IFLNK), so a socket would be scanned as a folder; and it converts the
// path with toUTF8(), which misses a file whose name is not UTF-8. Here the type is compared whole.
//
// Threads: any.
struct FileKind
{
    enum class Kind
    {
        missing,   // nothing there, or a dangling link
        directory, //
        regular,   //
        other      // a FIFO, socket or device
    };

    static Kind of(const juce::File& file);
    static bool isDirectory(const juce::File& file) { return of(file) == Kind::directory; }
};
