/*
 * Turns the loudness value an entry holds into one of four kinds, and a kind into the report's
 * word and the table's column text.
 */
#include "render/LoudnessReading.h"

#include "engine/LoudnessGain.h"

#include <cmath>

LoudnessReading::Kind LoudnessReading::classify(float lufs, double fileSeconds)
{
    // NaN is tested first: it is the one value that means no measurement was made.
    if (std::isnan(lufs))
        return Kind::notMeasured;
    if (std::isfinite(lufs) && lufs >= LoudnessGain::silentBelowLufs)
        return Kind::measured;
    // Anything else, minus infinity or a figure below silentBelowLufs, is silence unless the file
    // is shorter than one block, e.g. minus infinity for a 0.3 s file is tooShort.
    return fileSeconds < minimumSeconds ? Kind::tooShort : Kind::silent;
}

juce::String LoudnessReading::describe(Kind kind)
{
    switch (kind)
    {
        case Kind::measured:
            return "measured";
        case Kind::silent:
            return "silent";
        case Kind::tooShort:
            return "too short to measure";
        case Kind::notMeasured:
            // notMeasured falls through to the return below, which also answers any value outside
            // the enum.
            break;
    }
    return "not measured";
}

juce::String LoudnessReading::column(float lufs, Kind kind)
{
    if (kind == Kind::measured)
        return juce::String(lufs, 1);
    // tooShort and notMeasured share "-".
    return kind == Kind::silent ? "silent" : "-";
}
