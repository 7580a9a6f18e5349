/*
 * Reads the output path and its folder once into Facts with stat and access checks, then judges
 * that snapshot: refusal and hardLinkRefusal turn it into one line or nothing, and keepAttributes
 * applies the old file's owner, group and mode to the replacement. The facts must be gathered
 * before the replacement exists, since keepAttributes copies from them, not from the disk.
 */
#include "render/OutputTarget.h"

#include "common/PluginFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Only read by refusal, for an existing file that is neither a folder nor regular.
juce::String kindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

// The same folder by device and inode; false when either stat fails.
bool sameFolder(const juce::File& a, const juce::File& b)
{
    struct stat first
    {
    };
    struct stat second
    {
    };
    return ::stat(a.getFullPathName().toRawUTF8(), &first) == 0 &&
           ::stat(b.getFullPathName().toRawUTF8(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

bool canWrite(const juce::File& file)
{
    // AT_EACCESS checks with the effective user and group, the ones a write by the renderer would
    // use.
    return ::faccessat(AT_FDCWD, file.getFullPathName().toRawUTF8(), W_OK, AT_EACCESS) == 0;
}
} // namespace

OutputTarget::Facts OutputTarget::gather(const juce::File& output)
{
    Facts facts;
    facts.user = ::geteuid();
    const auto folder = output.getParentDirectory();
    facts.folderExists = folder.isDirectory();
    facts.folderWritable = facts.folderExists && canWrite(folder);
    // By identity: the settings folder may be reached through a link or another spelling.
    facts.inSettingsFolder =
        facts.folderExists && sameFolder(folder, PluginFolder::getSettingsStoreFile().getParentDirectory());

    struct stat info
    {
    };
    // stat follows links, so these facts describe a link's target.
    facts.exists = ::stat(output.getFullPathName().toRawUTF8(), &info) == 0;
    if (!facts.exists)
        return facts;
    facts.isFolder = S_ISDIR(info.st_mode);
    facts.isRegular = S_ISREG(info.st_mode);
    facts.kind = kindOf(info.st_mode);
    facts.writable = canWrite(output);
    facts.linkCount = (int)info.st_nlink;
    facts.owner = info.st_uid;
    facts.group = info.st_gid;
    // Keeps the permission bits with set-user-ID, set-group-ID and sticky, and drops the file-type
    // bits.
    facts.mode = info.st_mode & 07777;
    return facts;
}

juce::String OutputTarget::refusal(const Facts& facts, const juce::File& output)
{
    const auto path = output.getFullPathName();
    const juce::String nothingWritten = " (nothing was written)";
    // The order of the checks decides which message the user sees; a folder is reported as a
    // folder even inside the settings folder.
    if (facts.exists && facts.isFolder)
        return "output is a folder: " + path;
    if (facts.exists && !facts.isRegular)
        return "the output " + path + " is " + facts.kind +
               ", not a regular file: only a regular file is ever replaced" + nothingWritten;
    if (facts.inSettingsFolder)
        return "the output " + path +
               " is in the plug-in's settings folder, which holds data.xml, midi.map and their "
               "backups: choose another output file" +
               nothingWritten;
    if (!facts.folderExists)
        return "output folder does not exist: " + output.getParentDirectory().getFullPathName();
    if (facts.exists && !facts.writable)
        return "the output " + path + " is write-protected: only a file you could write is replaced" +
               nothingWritten;
    if (!facts.folderWritable)
        return "cannot write to the output folder: " + output.getParentDirectory().getFullPathName();
    // Skipped for root (user 0), whose chown in keepAttributes can give the file back to its
    // owner.
    if (facts.exists && facts.user != 0 && facts.owner != facts.user)
        return "the output " + path +
               " belongs to another user, and a replacement would be yours: choose another output file" +
               nothingWritten;
    return {};
}

juce::String OutputTarget::hardLinkRefusal(const Facts& facts, const juce::File& output)
{
    if (!facts.exists || facts.linkCount <= 1)
        return {};
    // For example, a link count of 3 gives "2 other hard link(s)".
    return "the output " + output.getFullPathName() + " has " + juce::String(facts.linkCount - 1) +
           " other hard link(s), which would keep the old contents: choose another output file (nothing "
           "was written)";
}

juce::String OutputTarget::keepAttributes(const Facts& facts, const juce::File& replacement)
{
    if (!facts.exists)
        return {};
    const auto path = replacement.getFullPathName().toRawUTF8();
    juce::String warning;
    // The owner first: changing it clears the set-user-ID and set-group-ID bits that chmod restores.
    if (::chown(path, facts.owner, facts.group) != 0)
        warning = "its group could not be kept";
    if (::chmod(path, facts.mode) != 0)
        warning = "its permissions could not be kept";
    return warning;
}
