#include "media/FolderListing.h"

#include "common/FileKind.h"
#include "common/NativePath.h"

#include <cstring>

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
    if (directory != nullptr)
        ::closedir(directory);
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
    if (!opened)
    {
        opened = true;
        directory = ::opendir(NativePath::toNative(folder).c_str());
    }

    const auto started = juce::Time::getMillisecondCounter();
    for (int count = 0; directory != nullptr; ++count)
    {
        if (count >= itemsPerSlice || juce::Time::getMillisecondCounter() - started > millisecondsPerSlice)
            return 0;

        const auto* entry = ::readdir(directory);
        if (entry == nullptr)
            break;
        // Hidden items, as the system's file managers hide them; "." and ".." among them.
        if (entry->d_name[0] == '.')
            continue;
        auto name = NativePath::fromNative(entry->d_name, std::strlen(entry->d_name));
        auto file = folder.getChildFile(name);
        const auto isDirectory = FileKind::isDirectory(file);
        items.push_back({std::move(file), std::move(name), isDirectory});
    }

    complete.signal();
    return -1; // done: the thread drops us
}
