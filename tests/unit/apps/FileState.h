#pragma once

#include <juce_core/juce_core.h>

#include <ostream>
#include <sys/types.h>

// What a test checks of a file the renderer must leave alone: its kind, and for a regular file its
// bytes (SHA-256) and what the file system keeps with them. Read without opening anything but a
// regular file, and that without blocking.
struct FileState
{
    juce::String kind; // "missing", "file", "folder", "FIFO", "character device", "link", "other"
    juce::String sha256;
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    nlink_t links = 0;

    // Of the path itself (a link is a link, not its target).
    static FileState of(const juce::File& file);

    bool operator==(const FileState& other) const;
    bool operator!=(const FileState& other) const { return !(*this == other); }
};

std::ostream& operator<<(std::ostream& out, const FileState& state);
