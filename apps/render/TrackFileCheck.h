#pragma once

#include "common/StopCheck.h"

#include <juce_audio_formats/juce_audio_formats.h>

// Decides, before any reader sees a file, whether the renderer can play it, and puts a reason the
// user can act on into words when it cannot. The checks only stat the file and read its headers:
// a FIFO or a device is never opened, since opening one blocks until a writer comes, if ever.
//
// Threads: any; the format manager is only read.
struct TrackFileCheck
{
    struct Verdict
    {
        bool playable = false;
        // Whether the name is one the plug-in plays (.wav, .aif, ...), whatever the file holds.
        bool hasAudioName = false;
        // Why it does not play: "not found", "not a regular file", "not a supported audio file",
        // "unsupported format (...)", "damaged: ...".
        juce::String problem;
        // Something the user should know about a file that plays, e.g. that it is cut off.
        juce::String warning;
        // `shouldStop` cut the check short (while a long compressed file's frames were counted):
        // nothing is known about the file.
        bool stopped = false;
    };

    static Verdict check(const juce::File& file, juce::AudioFormatManager& formats,
                         const StopCheck& shouldStop = {});

    // How far a file's declared length can be trusted: a WAV, AIFF or FLAC header's exactly; an Ogg
    // stream's is known only when its end is there; an MP3's is an estimate.
    enum class Declared
    {
        exact,
        missingEnd,
        estimate
    };
    // The warning for a file that plays `plays` frames where it declares `declared` (-1: none);
    // empty when it plays all it declares or the declaration tells nothing.
    static juce::String lengthWarning(Declared kind, juce::int64 plays, juce::int64 declared,
                                      double sampleRate);

    // Seconds with at most two decimals and no trailing zeros: 3 -> "3", 0.1134 -> "0.11".
    static juce::String seconds(double value);
};
