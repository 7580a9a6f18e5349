#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

// Decides whether the renderer may put its WAV file at the output path, and keeps what the user set
// on a file it replaces. The render is written to a temporary file that is renamed over the output,
// so nothing of the old file survives unless it is carried over: its mode and owner are, and a
// file whose other hard links would keep the old contents is refused instead.
//
// An existing output is replaced only when it is a regular file that the user could overwrite with
// the shell's `>` (write permission on the file itself, as access(2) decides for the effective
// user), outside the plug-in's settings folder. Nothing else is ever replaced: a folder, a FIFO, a
// device node (even as root, where /dev/null would become a WAV file).
//
// Threads: any.
class OutputTarget
{
public:
    // What the file system says about the output path (links followed) and its folder.
    struct Facts
    {
        bool exists = false;
        bool isFolder = false;
        bool isRegular = false;
        juce::String kind; // "a FIFO", "a device", ... for a file that is not regular
        bool writable = false;
        bool folderExists = false;
        bool folderWritable = false;
        bool inSettingsFolder = false;
        int linkCount = 1;
        uid_t owner = 0;
        gid_t group = 0;
        mode_t mode = 0;
        uid_t user = 0; // the effective user running the renderer
    };

    static Facts gather(const juce::File& output);

    // One line for the user when the output must not be written, empty when it may; the hard links
    // apart, as a hard link to an input is better named as that input.
    static juce::String refusal(const Facts& facts, const juce::File& output);
    static juce::String hardLinkRefusal(const Facts& facts, const juce::File& output);

    // Gives the finished replacement the mode and owner of the file it is about to replace. Returns
    // a warning for what could not be kept (empty when all was).
    static juce::String keepAttributes(const Facts& facts, const juce::File& replacement);
};
