#include "editor/TimelineStarts.h"

#include "engine/TimelineLayout.h"
#include "plugin/ReelboxProcessor.h"

#include <cmath>

namespace TimelineStarts
{
std::vector<Span> spansOf(ReelboxProcessor& processor)
{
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
    const auto tenths = (juce::int64)std::floor(std::max(0.0, seconds) * 10.0 + 1.0e-6);
    const auto minutes = tenths / 600;
    const auto rest = tenths % 600;
    return juce::String(minutes) + ":" + juce::String(rest / 10).paddedLeft('0', 2) + "." +
           juce::String(rest % 10);
}
} // namespace TimelineStarts
