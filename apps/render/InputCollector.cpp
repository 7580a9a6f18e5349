#include "render/InputCollector.h"

#include "common/FileKind.h"
#include "common/NativePath.h"
#include "media/AudioFileGuard.h"
#include "media/DirectoryScanner.h"
#include "media/PlaylistFile.h"
#include "render/RenderMarker.h"
#include "render/TrackFileCheck.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

namespace
{
// Device and inode: two paths name the same file when these agree, whatever links, hard links or
// a case-insensitive file system make of their spelling.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    bool exists = false;

    explicit FileIdentity(const juce::File& file)
    {
        struct stat info
        {
        };
        exists = ::stat(NativePath::toNative(file).c_str(), &info) == 0;
        if (exists)
        {
            device = info.st_dev;
            inode = info.st_ino;
        }
    }

    bool sameAs(const FileIdentity& other) const
    {
        return exists && other.exists && device == other.device && inode == other.inode;
    }
};

// The path with every link resolved, or the path itself when it cannot be resolved.
juce::File resolved(const juce::File& file)
{
    char buffer[PATH_MAX];
    return ::realpath(NativePath::toNative(file).c_str(), buffer) != nullptr
               ? juce::File(NativePath::fromNative(buffer, std::strlen(buffer)))
               : file;
}

// Whether the file lies in the folder or below it, wherever links lead either of them.
bool liesIn(const juce::File& file, const juce::File& folder)
{
    return resolved(file.getParentDirectory()).isAChildOf(resolved(folder)) ||
           resolved(file.getParentDirectory()) == resolved(folder);
}
} // namespace

InputCollector::InputCollector(ReelboxEngine& engineToFill, const juce::File& outputFile,
                               const std::atomic<int>& signal)
    : engine(engineToFill)
    , output(outputFile)
    , stopSignal(signal)
{
}

juce::String InputCollector::collect(const juce::StringArray& inputs)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    std::vector<Candidate> candidates;

    if (inputs.size() == 1 && juce::File(inputs[0]).hasFileExtension("xml;m3u;m3u8;pls"))
    {
        auto error = gatherPlaylist(cwd.getChildFile(inputs[0]), candidates);
        if (wasStopped())
            return {};
        if (error.isNotEmpty())
            return error;
    }
    else
    {
        for (const auto& input : inputs)
        {
            const auto file = cwd.getChildFile(input);
            if (!FileKind::isDirectory(file))
            {
                candidates.push_back({file, false});
                continue;
            }
            auto error = gatherFolder(file, candidates);
            if (wasStopped())
                return {};
            if (error.isNotEmpty())
                return error;
        }
    }

    if (auto error = checkOutputIsNoInput(candidates); error.isNotEmpty())
        return error;

    for (const auto& candidate : candidates)
    {
        if (wasStopped())
            return {};
        addCandidate(candidate);
    }
    return {};
}

juce::String InputCollector::gatherFolder(const juce::File& folder, std::vector<Candidate>& candidates)
{
    const FileIdentity outputIdentity(output);
    // A render of ours that the last run left in the folder it plays is replaced, and not played;
    // any other file there is a track or the user's, and is never written over.
    const auto replaceable = outputIdentity.exists && RenderMarker::isOurRender(output);
    juce::String error;
    DirectoryScanner scanner;
    scanner.scan(
        folder,
        [&](const juce::File& found)
        {
            if (!FileIdentity(found).sameAs(outputIdentity))
                candidates.push_back({found, true});
            else if (!replaceable && error.isEmpty())
                error = "the output " + output.getFullPathName() + " is the input " +
                        found.getFullPathName() + " (in the scanned folder " + folder.getFullPathName() +
                        "): choose another output file (nothing was written)";
        },
        [this] { return wasStopped(); });

    if (error.isEmpty() && outputIdentity.exists && !replaceable && liesIn(output, folder))
        error = "the output " + output.getFullPathName() + " is in the scanned folder " +
                folder.getFullPathName() +
                " and is no earlier render of reelbox-render: choose another output file (nothing was "
                "written)";
    return error;
}
juce::String InputCollector::gatherPlaylist(const juce::File& playlist, std::vector<Candidate>& candidates)
{
    if (!playlist.exists())
        return "playlist not found: " + playlist.getFullPathName();
    // Reading a FIFO or a device would block or never end.
    if (!AudioFileGuard::isRegularFile(playlist))
        return "playlist is not a regular file: " + playlist.getFullPathName();

    std::vector<PlaylistFile::Item> items;
    juce::StringArray urls;
    const auto loaded = PlaylistFile::loadItems(playlist, items, &urls, [this] { return wasStopped(); });
    if (wasStopped())
        return {};
    if (!loaded)
        return (playlist.hasFileExtension("pls")
                    ? juce::String("not a playlist (expected a [playlist] section): ")
                    : "not a playlist (expected <playlist><file name=\"...\"/></playlist>): ") +
               playlist.getFullPathName();

    for (const auto& url : urls)
        skipped.push_back({url, "a URL, not a file"});
    protectedFiles.add(playlist);
    for (const auto& item : items)
        candidates.push_back({juce::File(item.path), false, item.stopMark});
    return {};
}

juce::String InputCollector::checkOutputIsNoInput(const std::vector<Candidate>& candidates) const
{
    // A file that does not exist yet cannot be one of the inputs.
    const FileIdentity outputIdentity(output);
    if (!outputIdentity.exists)
        return {};

    auto refusal = [this](const juce::File& input)
    {
        return "the output " + output.getFullPathName() + " is the input " + input.getFullPathName() +
               ": choose another output file (nothing was written)";
    };
    for (const auto& file : protectedFiles)
        if (FileIdentity(file).sameAs(outputIdentity))
            return refusal(file);
    for (const auto& candidate : candidates)
        if (!candidate.fromFolder && FileIdentity(candidate.file).sameAs(outputIdentity))
            return refusal(candidate.file);
    return {};
}

void InputCollector::addCandidate(const Candidate& candidate)
{
    const auto path = candidate.file.getFullPathName();
    // Counting the frames of a long compressed file takes seconds: a signal stops it too, and the
    // file it cut short is neither played nor reported as skipped.
    const StopCheck shouldStop = [this] { return wasStopped(); };
    const auto verdict = TrackFileCheck::check(candidate.file, engine.getFormatManager(), shouldStop);
    if (verdict.stopped)
        return;
    if (!verdict.playable)
    {
        // A folder's pictures and notes are no tracks: +PATH passes over them too.
        if (!candidate.fromFolder || verdict.hasAudioName)
            skipped.push_back({path, verdict.problem});
        return;
    }

    // Its length is in the cache by now, unless the file changed since it was checked.
    const auto info = PlaylistEntry::readFileInfoUnlessStopped(path, engine.getFormatManager(), shouldStop);
    if (!info)
        return;
    if (!info->readable)
    {
        skipped.push_back({path, "damaged: the audio reader cannot decode it"});
        return;
    }
    if (verdict.warning.isNotEmpty())
        warnings.push_back({path, verdict.warning});
    auto entry = std::make_unique<PlaylistEntry>(*info, &engine.getSettingsStore());
    entry->setStopMark(candidate.stopMark);
    engine.getPlaylist().append(std::move(entry));
}
