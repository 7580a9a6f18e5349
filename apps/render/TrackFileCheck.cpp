/*
 * Decides whether a track can play, cheapest test first: a status that follows links, the name
 * test, an open that accepts only a regular file, then the header guard. A file the guard cannot
 * lay out goes to a checked reader, which can be stopped, but only when it has no WAV or AIFF
 * header. Each failure becomes a problem text for the user. A playable file may also get a
 * truncation warning from lengthWarning, which compares the frames it plays with the frames it
 * declares.
 */
#include "render/TrackFileCheck.h"

#include "common/NativePath.h"
#include "common/RegularFileInputStream.h"
#include "media/AudioFileGuard.h"
#include "media/SndfileAudioReader.h"
#include "render/SampleFormatName.h"

#include <cstring>
#include <filesystem>

namespace
{

bool hasWavOrAiffHeader(juce::InputStream& stream)
{
    // Bytes 0-3 hold the container's ID and bytes 8-11 its form type. A file shorter than 12 bytes
    // is neither. The stream is left past the header.
    char head[12] = {};
    stream.setPosition(0);
    if (stream.read(head, 12) != 12)
        return false;
    const bool wav = (std::memcmp(head, "RIFF", 4) == 0 || std::memcmp(head, "RF64", 4) == 0) &&
                     std::memcmp(head + 8, "WAVE", 4) == 0;
    const bool aiff = std::memcmp(head, "FORM", 4) == 0 &&
                      (std::memcmp(head + 8, "AIFF", 4) == 0 || std::memcmp(head + 8, "AIFC", 4) == 0);
    return wav || aiff;
}

// Why no reader took a file, as far as its name and first bytes tell it.
juce::String damageOf(const juce::File& file, juce::InputStream& stream)
{
    // The empty file is checked first: it has no header to name.
    if (stream.getTotalLength() == 0)
        return "damaged: the file is empty";
    if (hasWavOrAiffHeader(stream))
    {
        // An intact file in a format the readers do not decode is not damaged.
        if (const auto format = SampleFormatName::read(stream))
            return "unsupported format (" + *format + ")";
        return "damaged: its header is broken or its sample format is not supported";
    }
    // The name promises WAV or AIFF, but no such header was found.
    if (file.hasFileExtension("wav;bwf;aif;aiff"))
        return "damaged: no WAV or AIFF data inside";
    return "damaged: not a readable FLAC, Ogg Vorbis, Opus or MP3 file";
}
} // namespace

TrackFileCheck::Verdict TrackFileCheck::check(const juce::File& file, juce::AudioFormatManager& formats,
                                              const StopCheck& shouldStop)
{
    // The same name test as the plug-in's +FILE and +PATH.
    const juce::WildcardFileFilter filter(formats.getWildcardForAllFormats(), {}, "Audio");
    Verdict verdict;
    verdict.hasAudioName = filter.isFileSuitable(file);
    auto notPlayable = [&verdict](const juce::String& problem)
    {
        verdict.problem = problem;
        return verdict;
    };

    std::error_code error;
    // Follows links: a link to a track is the track, a dangling one is a missing file.
    const auto status = std::filesystem::status(std::filesystem::path(NativePath::toNative(file)), error);
    // A status error, a missing file and a dangling link all end up as "not found".
    if (error || !std::filesystem::exists(status))
        return notPlayable("not found");
    if (!std::filesystem::is_regular_file(status))
        return notPlayable("not a regular file");

    // The name test follows the existence test, so a missing file says "not found" and not "not a
    // supported audio file".
    if (!verdict.hasAudioName)
        return notPlayable("not a supported audio file");

    // The file may have been swapped for a FIFO since it was looked at: the opened one is checked.
    juce::String openProblem;
    const auto opened = RegularFileInputStream::open(file, &openProblem);
    // The open's own "not found" and "not a regular file" pass through unchanged, so they read as
    // the status checks above do. Any other open failure gets a prefix.
    if (opened == nullptr)
        return notPlayable(openProblem == "not a regular file" || openProblem == "not found"
                               ? openProblem
                               : "cannot be opened: " + openProblem);
    auto& stream = *opened;

    const auto layout = AudioFileGuard::inspect(stream);
    if (!layout)
    {
        // Compressed files have no header the guard knows: their own reader checks them.
        const auto reader = hasWavOrAiffHeader(stream)
                                ? nullptr
                                : AudioFileGuard::createCheckedReader(formats, file, shouldStop);
        // A null reader after a stop request means the count was cut short, so the verdict is
        // stopped and not damaged: no problem text, and playable stays false.
        if (reader == nullptr && shouldStop && shouldStop())
        {
            verdict.stopped = true;
            return verdict;
        }
        if (reader == nullptr)
            return notPlayable(damageOf(file, stream));
        verdict.playable = true;
        // MP3 lengths are estimates and Ogg's end may be missing. Other compressed readers are
        // treated as exact. Readers of other types give no warning.
        if (const auto* compressed = dynamic_cast<const SndfileAudioReader*>(reader.get()))
            verdict.warning =
                lengthWarning(compressed->isMp3()   ? Declared::estimate
                              : compressed->isOgg() ? Declared::missingEnd
                                                    : Declared::exact,
                              reader->lengthInSamples, compressed->getDeclaredFrames(), reader->sampleRate);
        return verdict;
    }

    verdict.playable = true;
    verdict.warning =
        lengthWarning(Declared::exact, layout->numFrames, layout->declaredFrames, layout->sampleRate);
    return verdict;
}

juce::String TrackFileCheck::lengthWarning(Declared kind, juce::int64 plays, juce::int64 declared,
                                           double sampleRate)
{
    // There is nothing to compare for an estimate or without a sample rate.
    if (kind == Declared::estimate || sampleRate <= 0.0)
        return {};
    const auto played = "truncated: plays " + seconds((double)plays / sampleRate) + " s";
    // -1 means nothing is declared. Only a stream whose end is needed to know its length warns
    // then.
    if (declared < 0)
        return kind == Declared::missingEnd ? played + "; the end of the file is missing" : juce::String();
    if (declared <= plays)
        return {};
    // Plays 441000 frames at 44100 Hz, declares 882000: "truncated: plays 10 s of the 20 s its
    // header declares".
    return played + " of the " + seconds((double)declared / sampleRate) + " s its header declares";
}

juce::String TrackFileCheck::seconds(double value)
{
    auto text = juce::String(value, 2);
    // Zeros are trimmed only after a decimal point, so "3.00" becomes "3" while "100" stays whole.
    if (text.containsChar('.'))
        text = text.trimCharactersAtEnd("0").trimCharactersAtEnd(".");
    return text;
}
