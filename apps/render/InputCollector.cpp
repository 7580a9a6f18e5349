#include "render/InputCollector.h"

#include "media/AudioFileGuard.h"
#include "media/DirectoryScanner.h"
#include "media/PlaylistFile.h"
#include "render/TrackFileCheck.h"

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
        exists = ::stat(file.getFullPathName().toRawUTF8(), &info) == 0;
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
    const FileIdentity outputIdentity(output);
    std::vector<Candidate> candidates;

    if (inputs.size() == 1 && juce::File(inputs[0]).hasFileExtension("xml;m3u;m3u8;pls"))
    {
        if (auto error = gatherPlaylist(cwd.getChildFile(inputs[0]), candidates); error.isNotEmpty())
            return error;
    }
    else
    {
        DirectoryScanner scanner;
        const auto shouldStop = [this] { return wasStopped(); };
        for (const auto& input : inputs)
        {
            const auto file = cwd.getChildFile(input);
            if (!file.isDirectory())
            {
                candidates.push_back({file, false});
                continue;
            }
            scanner.scan(
                file,
                [&](const juce::File& found)
                {
                    if (!FileIdentity(found).sameAs(outputIdentity))
                        candidates.push_back({found, true});
                },
                shouldStop);
            if (wasStopped())
                return {};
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

juce::String InputCollector::gatherPlaylist(const juce::File& playlist, std::vector<Candidate>& candidates)
{
    if (!playlist.exists())
        return "playlist not found: " + playlist.getFullPathName();
    // Reading a FIFO or a device would block or never end.
    if (!AudioFileGuard::isRegularFile(playlist))
        return "playlist is not a regular file: " + playlist.getFullPathName();

    juce::StringArray paths, urls;
    if (!PlaylistFile::load(playlist, paths, &urls))
        return (playlist.hasFileExtension("pls")
                    ? juce::String("not a playlist (expected a [playlist] section): ")
                    : "not a playlist (expected <playlist><file name=\"...\"/></playlist>): ") +
               playlist.getFullPathName();

    for (const auto& url : urls)
        skipped.push_back({url, "a URL, not a file"});
    protectedFiles.add(playlist);
    for (const auto& path : paths)
        candidates.push_back({juce::File(path), false});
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
    const auto verdict = TrackFileCheck::check(candidate.file, engine.getFormatManager());
    if (!verdict.playable)
    {
        // A folder's pictures and notes are no tracks: +PATH passes over them too.
        if (!candidate.fromFolder || verdict.hasAudioName)
            skipped.push_back({path, verdict.problem});
        return;
    }

    const auto info = PlaylistEntry::readFileInfo(path, engine.getFormatManager());
    if (!info.readable)
    {
        skipped.push_back({path, "damaged: the audio reader cannot decode it"});
        return;
    }
    if (verdict.warning.isNotEmpty())
        warnings.push_back({path, verdict.warning});
    engine.getPlaylist().append(std::make_unique<PlaylistEntry>(info, &engine.getSettingsStore()));
}
