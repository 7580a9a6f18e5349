/*
 * Serves TagLib's reads from a RegularFileInputStream while keeping TagLib's own position apart
 * from the stream's: each read seeks the stream to it first. Writes, inserts, removals and
 * truncation do nothing, so the file is never changed.
 */
#include "media/TagLibFileStream.h"

std::unique_ptr<TagLibFileStream> TagLibFileStream::open(const juce::File& file)
{
    auto opened = RegularFileInputStream::open(file);
    if (opened == nullptr)
        return nullptr;
    return std::unique_ptr<TagLibFileStream>(new TagLibFileStream(std::move(opened)));
}

TagLibFileStream::TagLibFileStream(std::unique_ptr<RegularFileInputStream> opened)
    : file(std::move(opened))
    , path(file->getFile().getFullPathName().toStdString())
{
}

TagLib::FileName TagLibFileStream::name() const
{
    return TagLib::FileName(path.c_str());
}

TagLib::ByteVector TagLibFileStream::readBlock(unsigned long length)
{
    // A seek may leave the position past the end, so what remains is clamped at zero and such a
    // read yields an empty block.
    const auto available = juce::jmax((juce::int64)0, file->getTotalLength() - position);
    // For example, a 10-byte file read from position 8 with 100 asked gives 2; the 1 << 30 cap
    // keeps the count within int.
    const auto wanted = (int)juce::jmin((juce::int64)length, available, (juce::int64)(1 << 30));
    TagLib::ByteVector block((unsigned int)wanted, 0);
    file->setPosition(position);
    const auto got = wanted > 0 ? file->read(block.data(), wanted) : 0;
    // A short read shrinks the block to the bytes really read, and the position moves only by
    // those.
    block.resize((unsigned int)got);
    position += got;
    return block;
}

// TagLib only writes when asked to save, which we never do.
void TagLibFileStream::writeBlock(const TagLib::ByteVector&) {}

void TagLibFileStream::insert(const TagLib::ByteVector&, unsigned long, unsigned long) {}

void TagLibFileStream::removeBlock(unsigned long, unsigned long) {}

void TagLibFileStream::truncate(long) {}

void TagLibFileStream::seek(long offset, Position from)
{
    const auto base = from == Beginning ? (juce::int64)0
                      : from == Current ? position
                                        : file->getTotalLength();
    // A negative result stops at zero, but a position beyond the end is kept.
    position = juce::jmax((juce::int64)0, base + (juce::int64)offset);
}
