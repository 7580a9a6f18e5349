#pragma once

#include <juce_core/juce_core.h>

// Every WAV file the renderer writes names it as its software (the RIFF INFO "ISFT" entry), so that
// a later run can tell its own earlier render from a user's recording before replacing a file.
//
// Threads: any.
struct RenderMarker
{
    // The writer's metadata that puts the marker into the file.
    static juce::StringPairArray metadata();

    // Whether the stream is a WAV file whose INFO list, before its sample data, names us as its
    // software. Reads at most a few hundred bytes per chunk header; anything malformed is not ours.
    static bool isOurRender(juce::InputStream& wav);
    // The same for a file, opened without blocking; false for anything but a regular file.
    static bool isOurRender(const juce::File& file);
};
