/*
 * Walks a folder tree depth first, listing each folder through a FolderListing on the scanner's
 * low-priority search thread and visiting the sorted items on the caller's thread. visitedFolders
 * holds the canonical paths entered during one scan, so a link loop or a second link to a folder
 * is entered once. The order comes from comesBefore, which uses compareNatural and then plain
 * character order.
 */
#include "media/DirectoryScanner.h"

#include "common/FileKind.h"
#include "common/NativePath.h"
#include "media/ScanLog.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace
{
bool isAsciiDigit(juce::juce_wchar c)
{
    return c >= '0' && c <= '9';
}

bool isCancelled(const DirectoryScanner::CancelCheck& shouldCancel)
{
    return shouldCancel != nullptr && shouldCancel();
}

// Resolves links and dot segments so that two routes to one folder give one string; when that
// fails, the unresolved native path is used instead.
std::string canonicalPath(const juce::File& folder)
{
    std::error_code error;
    const auto native = NativePath::toNative(folder);
    const auto real = std::filesystem::canonical(std::filesystem::path(native), error);
    if (error)
        return native;
    return real.native();
}
} // namespace

DirectoryScanner::DirectoryScanner() = default;

DirectoryScanner::~DirectoryScanner()
{
    searcher.stopThread(2000);
}

bool DirectoryScanner::scan(const juce::File& folder, const FileCallback& onFile,
                            const CancelCheck& shouldCancel)
{
    if (!FileKind::isDirectory(folder))
        return true;

    // The set is emptied before and after, so one scan's folders never keep a later scan out, and
    // the root is marked first so that a link back to it is skipped.
    visitedFolders.clear();
    markVisited(folder);
    const auto completed = scanFolder(folder, onFile, shouldCancel);
    visitedFolders.clear();
    return completed;
}

bool DirectoryScanner::scanFolder(const juce::File& folder, const FileCallback& onFile,
                                  const CancelCheck& shouldCancel)
{
    // A cancelled listing comes back empty, so the loop is skipped and the final check returns
    // false.
    for (const auto& item : listFolder(folder, shouldCancel))
    {
        if (isCancelled(shouldCancel))
            return false;

        // A folder seen before is skipped but still logged; a false from the recursion is passed
        // straight up, so a cancel ends every level.
        if (!item.isDirectory)
            onFile(item.file);
        else if (markVisited(item.file) && !scanFolder(item.file, onFile, shouldCancel))
            return false;

        ScanLog::write("Added " + item.name);
    }
    return !isCancelled(shouldCancel);
}

bool DirectoryScanner::markVisited(const juce::File& folder)
{
    return visitedFolders.insert(canonicalPath(folder)).second;
}

std::vector<DirectoryScanner::Item> DirectoryScanner::listFolder(const juce::File& folder,
                                                                 const CancelCheck& shouldCancel)
{
    if (!FileKind::isDirectory(folder))
        return {};

    // The search thread starts on the first listing and keeps running until the destructor stops
    // it.
    if (!searcher.isThreadRunning())
        searcher.startThread(juce::Thread::Priority::low);

    FolderListing listing(folder, searcher);

    // Short steps only so that a cancellation is noticed while a slow folder is being listed.
    constexpr int stepMs = 50;
    const auto started = juce::Time::getMillisecondCounter();
    // The elapsed time is an unsigned difference of 32-bit counters, which stays right when the
    // counter wraps.
    while (!listing.waitUntilComplete(stepMs))
    {
        if (isCancelled(shouldCancel))
            return {};
        // A listing cut by the limit keeps what it found so far.
        if (juce::Time::getMillisecondCounter() - started >= (juce::uint32)listingTimeoutMs)
            break;
    }

    auto items = listing.takeItems();
    std::sort(items.begin(), items.end(), comesBefore);
    return items;
}

int DirectoryScanner::compareNatural(const juce::String& a, const juce::String& b)
{
    auto p = a.getCharPointer();
    auto q = b.getCharPointer();

    for (;;)
    {
        const auto c1 = *p;
        const auto c2 = *q;
        // A name that ends first sorts first, so "Track" comes before "Track 2".
        if (c1 == 0 || c2 == 0)
            return c1 == c2 ? 0 : (c1 == 0 ? -1 : 1);

        if (isAsciiDigit(c1) && isAsciiDigit(c2))
        {
            // Compared as text without leading zeros, so runs of any length never overflow: the
            // longer significant run is the bigger number, equal lengths compare digit by digit.
            while (*p == '0')
                ++p;
            while (*q == '0')
                ++q;

            // Lengths are counted after the zeros, so "Track 010" and "Track 10" both give 2 and
            // then compare digit by digit as equal.
            auto runEnd1 = p;
            auto runEnd2 = q;
            int length1 = 0;
            int length2 = 0;
            while (isAsciiDigit(*runEnd1))
            {
                ++runEnd1;
                ++length1;
            }
            while (isAsciiDigit(*runEnd2))
            {
                ++runEnd2;
                ++length2;
            }

            if (length1 != length2)
                return length1 < length2 ? -1 : 1;

            for (; p != runEnd1; ++p, ++q)
                if (*p != *q)
                    return *p < *q ? -1 : 1;

            q = runEnd2;
            continue;
        }

        const auto lower1 = juce::CharacterFunctions::toLowerCase(c1);
        const auto lower2 = juce::CharacterFunctions::toLowerCase(c2);
        if (lower1 != lower2)
            return lower1 < lower2 ? -1 : 1;

        ++p;
        ++q;
    }
}

bool DirectoryScanner::comesBefore(const Item& a, const Item& b)
{
    if (a.isDirectory != b.isDirectory)
        return a.isDirectory;

    const auto natural = compareNatural(a.name, b.name);
    if (natural != 0)
        return natural < 0;

    // Ties are broken by character order: "a07" precedes "a7" since '0' is below '7', and "B"
    // precedes "b".
    return a.name.compare(b.name) < 0;
}
