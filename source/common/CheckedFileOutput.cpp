/*
 * Lets a writer own a stream while the checks stay with this object. Borrowed forwards each call
 * to the owner's FileOutputStream and records any failed write and the furthest position reached
 * in the owner's fields. finish() flushes, then compares the file's size with that furthest
 * position, which catches bytes that were dropped at the flush. Every Borrowed must be destroyed
 * before finish() runs.
 */
#include "common/CheckedFileOutput.h"

// Forwards to the owner's stream and keeps the record there, where it outlives this stream.
class CheckedFileOutput::Borrowed : public juce::OutputStream
{
public:
    explicit Borrowed(CheckedFileOutput& checkedOwner)
        : owner(checkedOwner)
    {
    }

    void flush() override { owner.out.flush(); }
    bool setPosition(juce::int64 position) override { return note(owner.out.setPosition(position)); }
    juce::int64 getPosition() override { return owner.out.getPosition(); }
    bool write(const void* data, size_t numBytes) override { return note(owner.out.write(data, numBytes)); }
    bool writeRepeatedByte(juce::uint8 byte, size_t numTimes) override
    {
        return note(owner.out.writeRepeatedByte(byte, numTimes));
    }

private:
    bool note(bool ok)
    {
        owner.writeFailed = owner.writeFailed || !ok;
        // This is taken after every call, failed ones too, and kept as a maximum, so a seek back
        // to patch a header never lowers it.
        owner.end = juce::jmax(owner.end, owner.out.getPosition());
        return ok;
    }

    CheckedFileOutput& owner;
};

CheckedFileOutput::CheckedFileOutput(const juce::File& target)
    : file(target)
    , out(target)
{
    if (out.openedOk())
    {
        // FileOutputStream appends to a file that exists.
        out.setPosition(0);
        out.truncate();
    }
}

CheckedFileOutput::~CheckedFileOutput() = default;

bool CheckedFileOutput::openedOk() const
{
    return out.openedOk();
}

juce::Result CheckedFileOutput::getOpenStatus() const
{
    return out.getStatus();
}

std::unique_ptr<juce::OutputStream> CheckedFileOutput::createStream()
{
    return std::make_unique<Borrowed>(*this);
}

juce::Result CheckedFileOutput::finish()
{
    if (!out.openedOk())
        return out.getStatus();

    out.flush(); // the buffer, then fsync
    if (out.getStatus().failed())
        return out.getStatus();
    // For example, if 1000 bytes were written but the disk kept 512, end is 1000 and the size is
    // 512, so this fails.
    if (writeFailed || file.getSize() != end)
        return juce::Result::fail("write failed (disk full?): " + file.getFullPathName());
    return juce::Result::ok();
}
