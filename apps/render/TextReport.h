#pragma once

#include "render/PlaylistRenderer.h"

#include <functional>

// The table printed at the end of a render, a line at a time: one row per track, then the skipped
// files, the warnings and where the output went.
class TextReport
{
public:
    using LineWriter = std::function<void(const juce::String& line)>;
    static void write(const PlaylistRenderer::Result& result, double sampleRate, const juce::File& output,
                      const LineWriter& writeLine);
};
