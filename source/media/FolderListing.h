#pragma once

#include <juce_core/juce_core.h>

#include <dirent.h>
#include <vector>

// One listed item of a folder.
struct FolderItem
{
    juce::File file;
    juce::String name;
    bool isDirectory = false;
};

// Lists one folder's subfolders and files, hidden ones left out, on a juce::TimeSliceThread, a
// batch of items per time slice, and wakes a waiting caller the moment it is complete.
//
// juce::DirectoryContentsList does the same job but re-sorts its whole list after every item it
// adds, which makes a folder of a few thousand files take minutes; this keeps the items unsorted
// and leaves the ordering to the caller. The folder is read with opendir() rather than JUCE's
// iterator, which mangles a name that is not UTF-8 (so that the file cannot be opened by it) and
// takes a socket for a folder: names go through NativePath, types through FileKind.
//
// Threads: created, waited on and destroyed on one thread; `items` and `directory` belong to the
// time-slice thread until takeItems() or the destructor has taken the listing off that thread.
class FolderListing final : private juce::TimeSliceClient
{
public:
    // Starts listing at once on the given (running) thread.
    FolderListing(const juce::File& folder, juce::TimeSliceThread& thread);
    ~FolderListing() override;

    // True as soon as the listing is complete; false when the time ran out first.
    bool waitUntilComplete(int timeoutMs);

    // Stops the listing if it is still running and hands over the items found so far, in the
    // order the system gave them.
    std::vector<FolderItem> takeItems();

private:
    int useTimeSlice() override;

    const juce::File folder;
    juce::TimeSliceThread& thread;
    DIR* directory = nullptr;
    bool opened = false;
    std::vector<FolderItem> items;
    juce::WaitableEvent complete{true};

    JUCE_DECLARE_NON_COPYABLE(FolderListing)
};
