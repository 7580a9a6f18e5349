/*
 * Builds one TimelineLayout track per playlist entry from its frames, rate, cue and segue. These
 * are laid out with the engine's gap, crossfade and timeline start, and the frame positions are
 * turned into seconds at the host's rate. of keeps only the starts, while format and parse convert
 * between seconds and the table's text.
 */
#include "editor/TimelineStarts.h"

#include "engine/TimelineLayout.h"
#include "plugin/ReelboxProcessor.h"

#include <cmath>

namespace TimelineStarts
{
std::vector<Span> spansOf(ReelboxProcessor& processor)
{
    // Built in playlist order, so span i belongs to row i.
    std::vector<TimelineLayout::Track> tracks;
    for (int i = 0; i < processor.getNumEntries(); ++i)
    {
        const auto& entry = *processor.getEntry(i);
        tracks.push_back(
            {entry.getTotalFrames(), (double)entry.getSampleRate(), entry.getCue(), entry.getSegue()});
    }
    // Before a host has prepared the plug-in, a common rate: the times differ by less than a frame.
    const auto rate = processor.getSampleRate() > 0.0 ? processor.getSampleRate() : 48000.0;
    auto& engine = processor.getEngine();
    const auto settings = TimelineLayout::settingsAt(rate, (double)engine.getGapSeconds().load(),
                                                     (double)engine.getMixSettings().crossfadeSeconds.load(),
                                                     engine.getTransport().timelineStartSeconds.load());
    std::vector<Span> spans;
    for (const auto& placement : TimelineLayout::compute(tracks, settings))
        spans.push_back({(double)placement.start / rate, (double)placement.end / rate});
    return spans;
}

std::vector<double> of(ReelboxProcessor& processor)
{
    std::vector<double> starts;
    for (const auto& span : spansOf(processor))
        starts.push_back(span.start);
    return starts;
}

juce::String format(double seconds)
{
    // Truncated to tenths, with negatives as zero; the tiny epsilon stops 83.5 computed as
    // 83.4999… from reading 1:23.4. 83.5 gives 835 tenths, which is 1 minute with 235 left, so
    // "1:23.5".
    const auto tenths = (juce::int64)std::floor(std::max(0.0, seconds) * 10.0 + 1.0e-6);
    const auto minutes = tenths / 600;
    const auto rest = tenths % 600;
    return juce::String(minutes) + ":" + juce::String(rest / 10).paddedLeft('0', 2) + "." +
           juce::String(rest % 10);
}
std::optional<double> parse(const juce::String& text)
{
    const auto fields = juce::StringArray::fromTokens(text.trim(), ":", "");
    if (fields.isEmpty() || fields.size() > 3)
        return std::nullopt;
    double seconds = 0.0;
    for (int i = 0; i < fields.size(); ++i)
    {
        const auto field = fields[i].trim();
        const bool last = i == fields.size() - 1;
        // Digits, and a decimal point in the seconds only.
        if (field.isEmpty() || !field.containsOnly(last ? "0123456789." : "0123456789") ||
            field.indexOfChar('.') != field.lastIndexOfChar('.') || field == ".")
            return std::nullopt;
        const auto value = field.getDoubleValue();
        // Minutes and seconds after another field stay below 60.
        if (i > 0 && value >= 60.0)
            return std::nullopt;
        // Each earlier field is scaled by 60: "1:02:03.5" gives (1·60+2)·60+3.5 = 3723.5 s.
        seconds = seconds * 60.0 + value;
    }
    // A long enough digit string can still exceed a double's range.
    if (!std::isfinite(seconds))
        return std::nullopt;
    return seconds;
}
} // namespace TimelineStarts
