#pragma once

#include "media/FolderListing.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

// Walks a folder tree in the order in which a scan adds files to the playlist: depth first; in
// each folder every subfolder before every file, each group in natural order; hidden items left
// out. Each folder is listed by a FolderListing on the scanner's worker thread, "Reelbox
// search"; the walk and every callback run on the calling thread.
//
// The walk serves the folder scan's background thread (FolderScanJob), which passes a cancellation check and
// counts the files it is given for its progress.
//
// Threads: one scan at a time per scanner, on any one thread; `visitedFolders` belongs to it.
class DirectoryScanner
{
public:
    using Item = FolderItem;

    using FileCallback = std::function<void(const juce::File&)>;
    // Polled between items and while a listing is awaited; true stops the scan.
    using CancelCheck = std::function<bool()>;

    // A folder's listing is cut after this long, and only what was listed by then is processed.
    static constexpr int listingTimeoutMs = 100 * 1000;

    DirectoryScanner();
    ~DirectoryScanner();

    // Calls onFile for every file below `folder` in scan order, whatever its name. After each
    // listed item has been processed (a subfolder after its whole subtree) it writes "Added " and
    // the item's name through ScanLog. A folder whose real location was already visited in this
    // scan (a link back to an ancestor, or a second link to the same folder) is not entered again.
    // A path that is not a folder returns at once. Returns false when cancelled.
    bool scan(const juce::File& folder, const FileCallback& onFile, const CancelCheck& shouldCancel = {});

    // One folder's items in scan order; empty when the path is not a folder or when cancelled.
    std::vector<Item> listFolder(const juce::File& folder, const CancelCheck& shouldCancel = {});

    // Natural order: letters compared without regard to case, runs of digits by their numeric
    // value ("Track 2" before "Track 10", "Track 9" before "Track 010"). Names that differ only in
    // case or in leading zeros compare equal here; comesBefore breaks such ties.
    static int compareNatural(const juce::String& a, const juce::String& b);
    // Folders before files, then natural order, then plain character order, so that the order of
    // a folder's items never depends on the order in which the system listed them.
    static bool comesBefore(const Item& a, const Item& b);

private:
    bool scanFolder(const juce::File& folder, const FileCallback& onFile, const CancelCheck& shouldCancel);
    // True the first time a folder's real location is seen in this scan.
    bool markVisited(const juce::File& folder);

    juce::TimeSliceThread searcher{"Reelbox search"};
    std::unordered_set<std::string> visitedFolders;

    JUCE_DECLARE_NON_COPYABLE(DirectoryScanner)
};
