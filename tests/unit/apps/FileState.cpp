/*
 * Takes a snapshot of one path with lstat, so a symbolic link is described as itself and never
 * followed, and names its kind from the mode bits. Only a regular file's contents are read, up to
 * 2^31 bytes, and hashed with SHA-256. Equality compares every field, and the stream operator
 * prints the mode in octal for readable test failures.
 */
#include "FileState.h"

#include "common/RegularFileInputStream.h"

#include <juce_cryptography/juce_cryptography.h>
#include <sys/stat.h>

namespace
{
juce::String kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return "file";
    if (S_ISDIR(mode))
        return "folder";
    if (S_ISFIFO(mode))
        return "FIFO";
    if (S_ISCHR(mode))
        return "character device";
    if (S_ISLNK(mode))
        return "link";
    return "other";
}
} // namespace

FileState FileState::of(const juce::File& file)
{
    FileState state;
    struct stat info
    {
    };
    // When lstat fails, every other field stays zero and sha256 stays empty, so any two missing
    // paths compare equal.
    if (::lstat(file.getFullPathName().toRawUTF8(), &info) != 0)
    {
        state.kind = "missing";
        return state;
    }
    state.kind = kindOf(info.st_mode);
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits,
    // which kind already records.
    state.mode = info.st_mode & 07777;
    state.owner = info.st_uid;
    state.group = info.st_gid;
    state.links = info.st_nlink;
    if (S_ISREG(info.st_mode))
    {
        juce::MemoryBlock bytes;
        // If readAll returns false, sha256 stays empty rather than failing the snapshot.
        if (RegularFileInputStream::readAll(file, (juce::int64)1 << 31, bytes))
            state.sha256 = juce::SHA256(bytes).toHexString();
    }
    return state;
}

bool FileState::operator==(const FileState& other) const
{
    return kind == other.kind && sha256 == other.sha256 && mode == other.mode && owner == other.owner &&
           group == other.group && links == other.links;
}

std::ostream& operator<<(std::ostream& out, const FileState& state)
{
    return out << state.kind << " " << state.sha256 << " mode " << std::oct << state.mode << std::dec
               << " owner " << state.owner << ":" << state.group << " links " << state.links;
}
