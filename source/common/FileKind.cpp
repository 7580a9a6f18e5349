/*
 * Classifies a path with one stat() on its native bytes, following links; any stat failure counts
 * as missing.
 */
#include "common/FileKind.h"

#include "common/NativePath.h"

#include <sys/stat.h>

FileKind::Kind FileKind::of(const juce::File& file)
{
    struct stat info
    {
    };
    if (::stat(NativePath::toNative(file).c_str(), &info) != 0)
        return Kind::missing;
    if (S_ISDIR(info.st_mode))
        return Kind::directory;
    return S_ISREG(info.st_mode) ? Kind::regular : Kind::other;
}
