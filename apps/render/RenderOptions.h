#pragma once

#include "streaming/ResamplingQuality.h"

#include <juce_core/juce_core.h>

#include <optional>

class CommandLineArguments;

// What the command line asks the renderer to do.
struct RenderOptions
{
    juce::StringArray inputs; // a playlist file, or audio files and folders in play order
    juce::File output{juce::File::getCurrentWorkingDirectory().getChildFile("reelbox-render.wav")};
    int bitsPerSample = 24;
    double sampleRate = 48000.0;
    int blockSize = 512;
    double gapSeconds = 0.5;
    double gainDb = 0.0;
    ResamplingQuality quality = ResamplingQuality::high;
    bool loop = false;
    // Plays on past the tracks that carry a stop mark, to the end of the list.
    bool throughMarks = false;
    // Fades for files that have none stored (data.xml), in seconds.
    std::optional<double> fadeInSeconds;
    std::optional<double> fadeOutSeconds;
    // 0: tracks follow each other after the gap; above 0 they overlap by this much instead.
    double crossfadeSeconds = 0.0;
    // Each track plays at this integrated loudness, its true peak held at -1 dBTP.
    std::optional<double> normalizeLufs;
    std::optional<double> maxSeconds;
    // A range of the list laid out on a timeline from 0 (as the plug-in's timeline mode lays it
    // out): the output is what a host's bounce of that range holds.
    std::optional<double> fromSeconds;
    std::optional<double> toSeconds;
    bool verbose = false;
    bool showHelp = false;
    bool showVersion = false;
    bool json = false;              // the report as JSON on standard output instead of the table
    std::optional<juce::File> plot; // a PNG picture of the rendered output

    // Parses argv. Returns an error message (one line) for anything the renderer cannot run with;
    // an empty string when the options are usable.
    juce::String parse(int argc, const char* const* argv);

    static juce::String helpText();
    static juce::String versionText();

private:
    // An option without a value; false when `arg` is none.
    bool takeFlag(const juce::String& arg);
    // An option followed by a value, which it takes: the error (empty when none), or nothing when
    // the current argument is no such option.
    std::optional<juce::String> takeValueOption(CommandLineArguments& args);
    // --output and --plot.
    juce::String takeFileOption(CommandLineArguments& args);
    std::optional<juce::String> takeNumberOption(CommandLineArguments& args);
};
