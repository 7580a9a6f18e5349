#pragma once

#include "common/StopCheck.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <optional>

// Checks a WAV or AIFF file before any JUCE reader sees it, and shows the reader a header written
// here instead of the file's own.
//
// JUCE's readers trust the file: a zero channel count or frame size divides by zero or loops for
// ever while reading, a chunk size taken from the file becomes an allocation of gigabytes, and a
// length field is believed even when the file ends long before it (a 4 GB data chunk declared in a
// 100-byte file plays as hours of silence). We cannot change Debian's JUCE, so the guard walks the
// chunks itself with every size checked against the file, accepts only the sample formats the
// readers decode correctly, and hands the reader a minimal canonical header (format and sample
// chunks only) spliced in front of the file's sample bytes, with the length the file really holds.
// The readers never parse the file's metadata chunks; the markers among them are read apart, by
// FileMarkerReader.
//
// Threads: any; every call works on its own stream.
class AudioFileGuard
{
public:
    enum class Container
    {
        wav,
        aiff
    };

    // What the guard found in a file that passed its checks.
    struct Layout
    {
        Container container = Container::wav;
        int numChannels = 0;
        int bitsPerSample = 0;
        int bytesPerFrame = 0;
        double sampleRate = 0.0;
        // Whole frames that the file really holds (never more than its header declares), and the
        // frames its header declares (more than numFrames in a cut-off file).
        juce::int64 numFrames = 0;
        juce::int64 declaredFrames = 0;
        // Where the first sample byte lies in the file, and how many sample bytes are used.
        juce::int64 dataStart = 0;
        juce::int64 dataBytes = 0;
        // The canonical header that precedes the sample bytes for the reader.
        juce::MemoryBlock header;
    };

    // Limits of what the guard accepts (the readers cope with more in theory, not in practice).
    static constexpr int maxChannels = 64;
    static constexpr double maxSampleRate = 1536000.0;

    // Reads the stream's headers; nothing when the stream is not a WAV or AIFF file the readers can
    // decode safely.
    static std::optional<Layout> inspect(juce::InputStream& stream);

    // Whether the path names a regular file now, for telling the user so. The opens below do not
    // rely on it: they check the file they opened (see RegularFileInputStream), since opening a FIFO
    // or a device blocks, or never ends reading.
    static bool isRegularFile(const juce::File& file);

    // The file as the readers should see it: the canonical header followed by the file's sample
    // bytes, or the file itself when it is one that SndfileAudioReader reads. Null when the file is
    // not a regular file, cannot be opened or fails the checks.
    static std::unique_ptr<juce::InputStream> createCheckedStream(const juce::File& file);

    // A reader from the manager's WAV or AIFF format over the checked stream, or for any other file
    // one from the manager's FLAC, Ogg Vorbis, Opus and MP3 format (SndfileAudioFormat), which
    // checks the file itself and counts its true length. Null when the file cannot be opened, fails
    // the checks, or its format is not registered, and when `shouldStop` stopped that count (a
    // caller that sees null while its stop check says stop knows nothing about the file).
    static std::unique_ptr<juce::AudioFormatReader>
    createCheckedReader(juce::AudioFormatManager& formatManager, const juce::File& file,
                        const StopCheck& shouldStop = {});
};
