#pragma once

#include "engine/ReelboxEngine.h"
#include "render/RenderOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// The range of the list laid out on a timeline that --from and --to ask for. The renderer plays it
// as a host plays a bounce of that range with the plug-in in timeline mode: HOST on, following the
// timeline, and a play head that stands at the range's samples block after block. The same engine
// code places the tracks, so the output is the bounce's, sample for sample.
//
// Threads: the renderer's one thread.
class TimelineRange : public juce::AudioPlayHead
{
public:
    explicit TimelineRange(const RenderOptions& options) noexcept;

    // --from was given: the engine follows the timeline from there.
    bool isActive() const noexcept { return options.fromSeconds.has_value(); }
    void prepare(ReelboxEngine& engine) const noexcept;
    // The samples to render at most, within `limit` (--to ends the range).
    juce::int64 lengthWithin(juce::int64 limit) const noexcept;
    // The play head stands at the range's sample for the output's sample `written`.
    void moveTo(juce::int64 written) noexcept { sample = firstSample + written; }
    juce::Optional<PositionInfo> getPosition() const override;

    // Each entry's start on the timeline (from 0), in seconds.
    static std::vector<double> startsOf(ReelboxEngine& engine, const RenderOptions& options);

private:
    const RenderOptions& options;
    const juce::int64 firstSample;
    juce::int64 sample = 0;
};
