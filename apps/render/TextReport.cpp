/*
 * Writes the end-of-render table through the caller's line writer: a header row, then one row per
 * track with its start and length as minutes:seconds.milliseconds, loudness and gain. After the
 * tracks come the skipped files, the stop-mark note, the warnings and the total written. A track
 * with a negative start sample gets dashes in its time columns and "(not reached)" after its
 * artist.
 */
#include "render/TextReport.h"

#include "render/LoudnessReading.h"

#include <cmath>

namespace
{
juce::String timeText(juce::int64 samples, double sampleRate)
{
    const auto seconds = (double)samples / sampleRate;
    // Rounds to whole milliseconds before splitting, and minutes never wrap into hours: 5292000
    // samples at 44100 Hz is 120 s, 120000 ms, "02:00.000".
    const auto millis = (juce::int64)std::llround(seconds * 1000.0);
    return juce::String::formatted("%02d:%02d.%03d", (int)(millis / 60000), (int)((millis / 1000) % 60),
                                   (int)(millis % 1000));
}
} // namespace

void TextReport::write(const PlaylistRenderer::Result& result, double sampleRate, const juce::File& output,
                       const LineWriter& writeLine)
{
    writeLine(juce::String::formatted("%3s  %-9s  %-9s  %6s  %6s  %-28s  %s", "#", "start", "length", "LUFS",
                                      "gain", "title", "artist"));
    auto loudnessColumns = [](const PlaylistRenderer::Track& track)
    {
        const auto lufs = LoudnessReading::column(track.loudness, track.loudnessKind);
        // The gain always shows its sign with one decimal in six columns, so 2.0 dB becomes "
        // +2.0".
        return lufs.paddedLeft(' ', 6) + "  " + juce::String::formatted("%+6.1f", (double)track.gainDb) +
               "  ";
    };
    int number = 0;
    for (const auto& track : result.tracks)
    {
        ++number;
        // A track without a title is listed under its file's name.
        const auto title = track.title.isNotEmpty() ? track.title : juce::File(track.path).getFileName();
        // A negative start marks a track the render never got to; its loudness and gain are still
        // printed.
        if (track.startSample < 0)
        {
            writeLine(juce::String::formatted("%3d  %-9s  %-9s  ", number, "-", "-") +
                      loudnessColumns(track) + title.paddedRight(' ', 28) + "  " + track.artist +
                      "  (not reached)");
            continue;
        }
        writeLine(juce::String::formatted("%3d  ", number) +
                  timeText(track.startSample, sampleRate).paddedRight(' ', 9) + "  " +
                  timeText(track.numSamples, sampleRate).paddedRight(' ', 9) + "  " + loudnessColumns(track) +
                  title.paddedRight(' ', 28) + "  " + track.artist);
    }
    for (const auto& skipped : result.skipped)
        writeLine("skipped: " + skipped.path + " (" + skipped.text + ")");
    // Zero means the render did not end at a stop mark.
    if (result.stoppedAtMark > 0)
        writeLine("stopped at the stop mark of track " + juce::String(result.stoppedAtMark) +
                  " (--through-marks renders the whole list)");
    for (const auto& warning : result.warnings)
        writeLine("warning: " + (warning.path.isNotEmpty() ? warning.path + ": " : juce::String()) +
                  warning.text);
    writeLine("wrote " + timeText(result.samplesWritten, sampleRate) + " to " + output.getFullPathName());
}
