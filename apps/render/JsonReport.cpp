/*
 * Builds the report as trees of DynamicObjects held in vars: describe sets the totals, adds one
 * describeTrack object per track numbered from 1, then the stop mark and the notes;
 * describeFailure keeps only the error, exit status and notes; toText serialises either one. A
 * value that does not apply becomes a void var, written as null, rather than being left out, so
 * each key is present in every report of its kind.
 */
#include "render/JsonReport.h"

#include <cmath>

namespace
{
// For example, 66150 samples at 44100 Hz gives 1.5; the division is rounded to six decimals.
juce::var seconds(juce::int64 samples, double sampleRate)
{
    // Microseconds are finer than any sample rate the renderer writes, and keep the text short.
    return std::round((double)samples / sampleRate * 1.0e6) / 1.0e6;
}

// One object per note; an empty path becomes null, and textName lets skipped entries use "reason"
// and warnings "text".
juce::var notes(const std::vector<PlaylistRenderer::Note>& list, const char* textName)
{
    juce::Array<juce::var> items;
    for (const auto& note : list)
    {
        auto item = std::make_unique<juce::DynamicObject>();
        item->setProperty("path", note.path.isNotEmpty() ? juce::var(note.path) : juce::var());
        item->setProperty(textName, note.text);
        items.add(item.release());
    }
    return items;
}
} // namespace

juce::var JsonReport::describeTrack(const PlaylistRenderer::Track& track, int number, double sampleRate)
{
    auto item = std::make_unique<juce::DynamicObject>();
    // A negative start marks a track the render never reached: its start and length become null,
    // while its tags, rate, loudness and gain are still reported.
    const bool reached = track.startSample >= 0;
    item->setProperty("number", number);
    item->setProperty("path", track.path);
    item->setProperty("title", track.title);
    item->setProperty("artist", track.artist);
    item->setProperty("file_sample_rate", track.fileSampleRate);
    item->setProperty("reached", reached);
    item->setProperty("start_samples", reached ? juce::var(track.startSample) : juce::var());
    item->setProperty("start_seconds", reached ? seconds(track.startSample, sampleRate) : juce::var());
    item->setProperty("length_samples", reached ? juce::var(track.numSamples) : juce::var());
    item->setProperty("length_seconds", reached ? seconds(track.numSamples, sampleRate) : juce::var());
    // NaN or infinity becomes null.
    item->setProperty("timeline_start_seconds", std::isfinite(track.timelineStartSeconds)
                                                    ? juce::var(track.timelineStartSeconds)
                                                    : juce::var());
    // A number only for a measurement that gave one (only --normalize measures; otherwise data.xml's);
    // "loudness" says why there is none: silent, too short to measure, or not measured.
    const auto measured = track.loudnessKind == LoudnessReading::Kind::measured;
    item->setProperty("loudness_lufs", measured ? juce::var(track.loudness) : juce::var());
    item->setProperty("loudness", LoudnessReading::describe(track.loudnessKind));
    item->setProperty("gain_db", track.gainDb);
    return item.release();
}

juce::var JsonReport::describe(const PlaylistRenderer::Result& result, double sampleRate,
                               const juce::File& output)
{
    auto report = std::make_unique<juce::DynamicObject>();
    report->setProperty("output", output.getFullPathName());
    report->setProperty("sample_rate", sampleRate);
    report->setProperty("length_samples", result.samplesWritten);
    report->setProperty("length_seconds", seconds(result.samplesWritten, sampleRate));

    juce::Array<juce::var> tracks;
    for (size_t i = 0; i < result.tracks.size(); ++i)
        tracks.add(describeTrack(result.tracks[i], (int)i + 1, sampleRate));
    report->setProperty("tracks", tracks);
    // Zero or less means the render did not stop at a mark, and becomes null.
    report->setProperty("stopped_at_mark",
                        result.stoppedAtMark > 0 ? juce::var(result.stoppedAtMark) : juce::var());
    report->setProperty("skipped", notes(result.skipped, "reason"));
    report->setProperty("warnings", notes(result.warnings, "text"));
    return report.release();
}

juce::var JsonReport::describeFailure(const PlaylistRenderer::Result& result)
{
    auto report = std::make_unique<juce::DynamicObject>();
    report->setProperty("error", result.error);
    // A failure report never shows status 0: an exit code of 0 is reported as 1.
    report->setProperty("exit_status", result.exitCode != 0 ? result.exitCode : 1);
    report->setProperty("skipped", notes(result.skipped, "reason"));
    report->setProperty("warnings", notes(result.warnings, "text"));
    return report.release();
}

juce::String JsonReport::toText(const juce::var& report)
{
    return juce::JSON::toString(report) + "\n";
}
