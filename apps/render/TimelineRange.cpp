/*
 * Turns --from and --to into sample positions at the output rate and serves as the play head the
 * engine reads, reporting playing at the first sample plus what has been written. startsOf lays
 * out the playlist with the engine's own TimelineLayout to give each entry's start in seconds.
 */
#include "render/TimelineRange.h"

#include "engine/TimelineLayout.h"

#include <cmath>

namespace
{
juce::int64 samplesOf(double seconds, double rate)
{
    // Rounds to the nearest sample: 1.5 s at 48000 Hz is 72000.
    return (juce::int64)std::llround(seconds * rate);
}
} // namespace

TimelineRange::TimelineRange(const RenderOptions& optionsToUse) noexcept
    : options(optionsToUse)
    , firstSample(samplesOf(optionsToUse.fromSeconds.value_or(0.0), optionsToUse.sampleRate))
    , sample(firstSample)
{
}

void TimelineRange::prepare(ReelboxEngine& engine) const noexcept
{
    if (!isActive())
        return;
    engine.getTransport().followHost = true;
    engine.getTransport().followTimeline = true;
}

juce::int64 TimelineRange::lengthWithin(juce::int64 limit) const noexcept
{
    if (!options.toSeconds.has_value())
        return limit;
    // --to counts from the timeline's start, so the range's first sample is taken off: --from 10
    // --to 25 at 48 kHz gives 1200000 - 480000 = 720000 samples, unless `limit` is smaller.
    return std::min(limit, samplesOf(*options.toSeconds, options.sampleRate) - firstSample);
}

juce::Optional<juce::AudioPlayHead::PositionInfo> TimelineRange::getPosition() const
{
    PositionInfo info;
    info.setIsPlaying(true);
    info.setTimeInSamples(sample);
    return info;
}

std::vector<double> TimelineRange::startsOf(ReelboxEngine& engine, const RenderOptions& options)
{
    auto& playlist = engine.getPlaylist();
    std::vector<TimelineLayout::Track> tracks;
    for (int i = 0; i < playlist.size(); ++i)
    {
        const auto& entry = *playlist.get(i);
        tracks.push_back(
            {entry.getTotalFrames(), (double)entry.getSampleRate(), entry.getCue(), entry.getSegue()});
    }
    std::vector<double> starts;
    for (const auto& placement : TimelineLayout::compute(
             tracks, {options.sampleRate, options.gapSeconds, options.crossfadeSeconds, 0}))
        starts.push_back((double)placement.start / options.sampleRate);
    return starts;
}
