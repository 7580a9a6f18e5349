#include "media/FolderListing.h"

namespace
{
// Per time slice, like the framework's own folder list: a batch of items or a slice of time,
// whichever ends first, so that other clients of the thread get their turn.
constexpr int itemsPerSlice = 100;
constexpr juce::uint32 millisecondsPerSlice = 150;
} // namespace

FolderListing::FolderListing(const juce::File& folderToList, juce::TimeSliceThread& sliceThread)
    : folder(folderToList)
    , thread(sliceThread)
{
    thread.addTimeSliceClient(this);
}

FolderListing::~FolderListing()
{
    thread.removeTimeSliceClient(this);
}

bool FolderListing::waitUntilComplete(int timeoutMs)
{
    return complete.wait((double)timeoutMs);
}

std::vector<FolderItem> FolderListing::takeItems()
{
    // Waits for a slice in progress, so the items stop changing before we take them.
    thread.removeTimeSliceClient(this);
    return std::move(items);
}

int FolderListing::useTimeSlice()
{
    // Opening the folder is file I/O as well, so it happens here rather than in the constructor.
    if (iterator == nullptr)
        iterator = std::make_unique<juce::RangedDirectoryIterator>(
            folder, false, "*", juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles);

    const auto started = juce::Time::getMillisecondCounter();
    const juce::RangedDirectoryIterator end;
    for (int count = 0; *iterator != end; ++count)
    {
        if (count >= itemsPerSlice || juce::Time::getMillisecondCounter() - started > millisecondsPerSlice)
            return 0;

        const auto& entry = **iterator;
        auto file = entry.getFile();
        auto name = file.getFileName();
        items.push_back({std::move(file), std::move(name), entry.isDirectory()});
        ++(*iterator);
    }

    complete.signal();
    return -1; // done: the thread drops us
}
