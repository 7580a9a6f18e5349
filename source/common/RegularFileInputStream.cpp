#include "common/RegularFileInputStream.h"

#include "common/NativePath.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::unique_ptr<RegularFileInputStream> RegularFileInputStream::open(const juce::File& file,
                                                                     juce::String* problem)
{
    auto refuse = [problem](const juce::String& why) -> std::unique_ptr<RegularFileInputStream>
    {
        if (problem != nullptr)
            *problem = why;
        return nullptr;
    };

    // O_NONBLOCK: opening a FIFO for reading otherwise waits for a writer, perhaps for ever.
    const auto descriptor =
        ::open(NativePath::toNative(file).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return refuse(errno == ENOENT ? juce::String("not found") : juce::String(std::strerror(errno)));

    struct stat info
    {
    };
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(descriptor);
        return refuse("not a regular file");
    }
    // Reads from a regular file never block; the flag only mattered for the open.
    const auto flags = ::fcntl(descriptor, F_GETFL);
    if (flags >= 0)
        ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    return std::unique_ptr<RegularFileInputStream>(new RegularFileInputStream(file, descriptor));
}

bool RegularFileInputStream::readAll(const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes)
{
    bytes.reset();
    auto stream = open(file);
    if (stream == nullptr || stream->getTotalLength() > maxBytes)
        return false;
    stream->readIntoMemoryBlock(bytes, (ssize_t)maxBytes + 1);
    return (juce::int64)bytes.getSize() <= maxBytes;
}

RegularFileInputStream::RegularFileInputStream(const juce::File& openedFile, int openedDescriptor)
    : file(openedFile)
    , descriptor(openedDescriptor)
{
}

RegularFileInputStream::~RegularFileInputStream()
{
    ::close(descriptor);
}

juce::int64 RegularFileInputStream::getTotalLength()
{
    // Asked each time, as juce::FileInputStream does: a file being written grows.
    struct stat info
    {
    };
    return ::fstat(descriptor, &info) == 0 ? (juce::int64)info.st_size : 0;
}

bool RegularFileInputStream::isExhausted()
{
    return position >= getTotalLength();
}

int RegularFileInputStream::read(void* destination, int maxBytes)
{
    if (maxBytes <= 0)
        return 0;
    ssize_t got = 0;
    do
        got = ::pread(descriptor, destination, (size_t)maxBytes, (off_t)position);
    while (got < 0 && errno == EINTR);
    if (got <= 0)
        return 0;
    position += got;
    return (int)got;
}

bool RegularFileInputStream::setPosition(juce::int64 newPosition)
{
    // As lseek: past the end is a position, before the start is none.
    if (newPosition < 0)
        return false;
    position = newPosition;
    return true;
}
