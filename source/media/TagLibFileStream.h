#pragma once

#include "common/RegularFileInputStream.h"

#include <memory>
#include <string>
#include <taglib/tiostream.h>

// TagLib reads a file through this stream instead of opening the path itself: the file is opened
// without blocking and known to be a regular file (TagLib would wait on a FIFO for ever), and the
// tags come from the same file the audio reader checked. Read-only; the name is the file's path, so
// TagLib picks the file type by its extension as it does for a path.
//
// Threads: one at a time.
class TagLibFileStream : public TagLib::IOStream
{
public:
    // Null when the file cannot be opened or is not a regular file.
    static std::unique_ptr<TagLibFileStream> open(const juce::File& file);

    TagLib::FileName name() const override;
    TagLib::ByteVector readBlock(unsigned long length) override;
    void writeBlock(const TagLib::ByteVector& data) override;
    void insert(const TagLib::ByteVector& data, unsigned long start, unsigned long replace) override;
    void removeBlock(unsigned long start, unsigned long length) override;
    bool readOnly() const override { return true; }
    bool isOpen() const override { return true; }
    void seek(long offset, Position from) override;
    long tell() const override { return (long)position; }
    long length() override { return (long)file->getTotalLength(); }
    void truncate(long length) override;

private:
    explicit TagLibFileStream(std::unique_ptr<RegularFileInputStream> opened);

    std::unique_ptr<RegularFileInputStream> file;
    const std::string path;
    juce::int64 position = 0;
};
