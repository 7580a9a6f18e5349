/*
 * Builds a DecodePlan in three passes, and their order is the plan's urgency. First comes the
 * urgent window of each role flagged urgentFirst, then the pads of each wanted track, then
 * read-ahead and kept-behind ranges for each distinct stream. Streams that use resampled runs get
 * ranges in output frames of the run serving a position; other streams get ranges in file frames.
 * arrangeRuns and shouldRewind are static decisions about which runs a stream keeps, lacks or may
 * rewind, and the caller carries them out.
 */
#include "streaming/LoaderPolicy.h"

#include "common/FrameIndex.h"

#include <algorithm>

juce::int64 LoaderPolicy::framesFor(const TrackStream& stream, double seconds) const noexcept
{
    // Truncates toward zero: 0.25 s at 44100 Hz gives 11025 frames.
    return (juce::int64)(seconds * (double)stream.getFileSampleRate());
}

void LoaderPolicy::plan(const StreamRegistry& registry, const std::vector<WantedTrack>& wanted,
                        float hostRate, ResamplingQuality quality, DecodePlan& plan) const
{
    plan.clear();
    std::array<TrackStream*, numStreamRoles> streams{};
    // Looked up once, so later passes and the duplicate check below compare the same pointers.
    for (size_t i = 0; i < streamRoles.size(); ++i)
        streams[i] = registry.inRole(streamRoles[i].role);

    for (size_t i = 0; i < streamRoles.size(); ++i)
        if (streamRoles[i].urgentFirst && streams[i] != nullptr)
            planUrgent(*streams[i], plan);

    auto* playing = registry.inRole(StreamRole::playing);
    for (const auto& track : wanted)
    {
        // The playing stream matches on entry id alone, whatever its rate and quality; any other
        // stream must match the host rate and quality through find.
        auto* stream = playing != nullptr && playing->getEntryId() == track.entryId
                           ? playing
                           : registry.find(track.entryId, hostRate, quality);
        if (stream != nullptr)
            planPads(*stream, track, plan);
    }

    for (size_t i = 0; i < streamRoles.size(); ++i)
    {
        // A stream in two roles reads on once, as the later one.
        auto* stream = streams[i];
        // When a stream also appears in a later role, it is skipped here, so its read-ahead is
        // planned once, with the last role's keepsBehind.
        if (stream == nullptr ||
            std::find(streams.begin() + (long)i + 1, streams.end(), stream) != streams.end())
            continue;
        if (stream->usesRuns())
            planRunReadAhead(*stream, plan);
        else
            planReadAhead(*stream, streamRoles[i].keepsBehind, plan);
    }
}

void LoaderPolicy::planUrgent(TrackStream& stream, DecodePlan& plan) const
{
    const auto position = stream.getPositionToLoad();
    if (!stream.usesRuns())
        plan.add({&stream, position, framesFor(stream, budget.urgentSeconds)});
    else if (auto* serving = stream.findRunServing(position))
        plan.add({&stream, serving->outputFrameFor(position), serving->outputFramesFor(budget.urgentSeconds),
                  true, serving});
}

void LoaderPolicy::planPads(TrackStream& stream, const WantedTrack& track, DecodePlan& plan) const
{
    for (int i = 0; i < track.numPads; ++i)
    {
        const auto pad = FrameIndex::fromSeconds(track.padSeconds[(size_t)i], stream.getFileSampleRate(),
                                                 stream.getTotalLength());
        if (!stream.usesRuns())
        {
            plan.add({&stream, pad, framesFor(stream, budget.padSeconds)});
            continue;
        }
        if (auto* run = stream.findSpareRunAt(pad))
            plan.add({&stream, 0, run->outputFramesFor(budget.padSeconds), true, run});
        // The played run keeps its start too: once the player leaves it, it is the spare.
        if (auto* current = stream.getCurrentRun(); current != nullptr && current->getAnchor() == pad)
            plan.add({&stream, 0, current->outputFramesFor(budget.padSeconds), false, current});
    }
}

void LoaderPolicy::planReadAhead(TrackStream& stream, bool keepsBehind, DecodePlan& plan) const
{
    const auto position = stream.getPositionToLoad();
    plan.add({&stream, position, framesFor(stream, budget.readAheadSeconds)});
    if (!keepsBehind)
        return;
    // Kept, never decoded for: a short step back is still in memory, and so is what the player reads
    // until it applies a move that the editor asked for.
    const auto behind = framesFor(stream, budget.keepBehindSeconds);
    // Starts behind frames before the position and runs one block past it. At 48 kHz, 0.5 s keeps
    // 24000 frames behind. A negative start is harmless because the block lookups clamp it to 0.
    plan.add({&stream, position - behind, behind + TrackStream::blockFrames, false});
    const auto played = stream.getPlayedPosition();
    // A second keep-only range surrounds the position the player last played and covers the urgent
    // window after it.
    plan.add({&stream, played - behind, behind + framesFor(stream, budget.urgentSeconds), false});
}

void LoaderPolicy::planRunReadAhead(TrackStream& stream, DecodePlan& plan) const
{
    const auto position = stream.getPositionToLoad();
    if (auto* serving = stream.findRunServing(position))
    {
        const auto at = serving->outputFrameFor(position);
        const auto behind = serving->outputFramesFor(budget.keepBehindSeconds);
        plan.add({&stream, at, serving->outputFramesFor(budget.readAheadSeconds), true, serving});
        plan.add({&stream, at - behind, behind + TrackStream::blockFrames, false, serving});
    }
    // What the player reads until it applies a move that the editor asked for.
    if (auto* current = stream.getCurrentRun())
    {
        const auto behind = current->outputFramesFor(budget.keepBehindSeconds);
        plan.add({&stream, stream.getCurrentRunOutput() - behind,
                  behind + current->outputFramesFor(budget.urgentSeconds), false, current});
    }
}

//==================================================================================================
LoaderPolicy::RunChanges LoaderPolicy::arrangeRuns(const TrackStream& stream, const WantedTrack* track,
                                                   bool isPlayed)
{
    // Room for every run slot and every pad, plus the current and serving entries.
    std::array<const ResampledRun*, TrackStream::maxRuns + WantedTrack::maxPads + 2> kept{};
    size_t numKept = 0;
    RunChanges changes;
    const auto length = stream.getTotalLength();

    // The current run is always kept; a null entry in kept never matches a run, because only
    // non-null runs are checked below.
    kept[numKept++] = stream.getCurrentRun();
    const auto playPosition = stream.getPositionToLoad();
    const bool playsInside = isPlayed && playPosition >= 0 && playPosition < length;
    const auto* serving = playsInside ? stream.findRunServing(playPosition) : nullptr;
    // A stream that is unplayed, or positioned outside the file, gets no anchor for its play
    // position.
    if (playsInside && serving == nullptr)
        changes.add[(size_t)changes.numAdd++] = playPosition;

    for (int i = 0; track != nullptr && i < track->numPads; ++i)
    {
        const auto pad =
            FrameIndex::fromSeconds(track->padSeconds[(size_t)i], stream.getFileSampleRate(), length);
        // Pads at or past the end of the file get no run.
        if (pad >= length)
            continue;
        if (const auto* run = stream.findSpareRunAt(pad))
            kept[numKept++] = run;
        else if (std::find(changes.add.begin(), changes.add.begin() + changes.numAdd, pad) ==
                 changes.add.begin() + changes.numAdd)
            changes.add[(size_t)changes.numAdd++] = pad;
    }
    kept[numKept++] = serving;

    // Every run in a slot that was not kept is retired, including spare runs at positions no pad
    // wants now.
    for (int i = 0; i < TrackStream::maxRuns; ++i)
        if (auto* run = stream.getRun(i);
            run != nullptr &&
            std::find(kept.begin(), kept.begin() + (long)numKept, run) == kept.begin() + (long)numKept)
            changes.retire[(size_t)changes.numRetire++] = run;
    return changes;
}

bool LoaderPolicy::shouldRewind(const TrackStream& stream, const ResampledRun& run,
                                const DecodePlan& plan) noexcept
{
    // The run the player is on is never rewound; only a run holding a resampler whose wanted
    // blocks are all resident qualifies.
    return &run != stream.getCurrentRun() && run.hasResampler() && !plan.wantsMore(run);
}
