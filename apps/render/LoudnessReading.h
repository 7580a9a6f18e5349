#pragma once

#include <juce_core/juce_core.h>

// What a track's loudness figure means for the report. R128 integrates 400 ms blocks and gates
// out those below -70 LUFS, so a measurement without a number is either silence (every block
// gated out) or a file shorter than one block, which was never really measured; neither may be
// reported as the other, nor as a track nobody measured.
//
// Threads: any; pure functions.
struct LoudnessReading
{
    enum class Kind
    {
        measured,
        silent,
        tooShort,
        notMeasured
    };

    // The shortest file R128 measures: one gating block.
    static constexpr double minimumSeconds = 0.4;

    // `lufs` as the entry holds it (NaN: not measured), for a file of `fileSeconds`.
    static Kind classify(float lufs, double fileSeconds);
    // The report's word for it: "measured", "silent", "too short to measure", "not measured".
    static juce::String describe(Kind kind);
    // The table's LUFS column: the figure, "silent" or "-".
    static juce::String column(float lufs, Kind kind);
};
