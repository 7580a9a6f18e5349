#include "engine/PlaybackEngine.h"

#include "common/FrameIndex.h"
#include "common/ThreadRole.h"

#include <cmath>

#include "engine/TrackSelection.h"

PlaybackEngine::PlaybackEngine(Playlist& playlistToUse, TransportState& transportToUse,
                               TrackStreamer& streamerToUse, MidiLearnMap& midiMapToUse,
                               ReaderEpoch& audioEpochToUse, const std::atomic<float>& delayToUse,
                               const MixSettings& mixToUse, const ShowSettings& showToUse,
                               TrackEventQueue& eventsToUse)
    : playlist(playlistToUse)
    , transport(transportToUse)
    , streamer(streamerToUse)
    , audioEpoch(audioEpochToUse)
    , delay(delayToUse)
    , mix(mixToUse)
    , events(eventsToUse)
    , realtimeAccess(streamerToUse)
    , exactAccess(streamerToUse)
    , voices(streamerToUse, mixToUse)
    , track(transportToUse, voices, eventsToUse)
    , fadeToStop(transportToUse, voices, showToUse)
    , changer(transportToUse, track, voices, fadeToStop)
    , timeline(transportToUse, track, changer, delayToUse, mixToUse)
    , midiInput(midiMapToUse, transportToUse, showToUse)
{
}

void PlaybackEngine::process(juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midiMessages,
                             float hostRate, bool realtime, ResamplingQuality quality,
                             std::optional<juce::int64> timelineSample)
{
    REELBOX_ASSERT_THREAD(ThreadRole::audio);
    const ReaderEpoch::Scope inside(audioEpoch);
    StreamAccess& access = realtime ? static_cast<StreamAccess&>(realtimeAccess) : exactAccess;
    streamer.publishHostFormat(hostRate, buffer.getNumSamples(), quality);

    followMidi(midiMessages, access, hostRate, quality);
    framesRendered += buffer.getNumSamples();
    fadeToStop.followPresses(
        track.state.stream != nullptr && track.state.audible && !transport.stopped.load(), hostRate);

    // The input on channel 0 is never heard.
    buffer.clear();

    // Which track, if any, plays (read again: MIDI may have moved the index).
    const PlaylistSnapshot* snapshot = nullptr;
    int index = -1;
    const bool consistent = playlist.read(snapshot, index);
    const Block block{*snapshot, access, hostRate, quality};
    const auto n = snapshot->size();
    if (n == 0)
        transport.stopped = true;
    // No current track (none yet, or an index left past a list that became shorter): the first
    // becomes current. An index past the list is only trusted outside a removal's window.
    if (n > 0 && (index < 0 || (consistent && index >= n)))
    {
        transport.currentIndex.compare_exchange_strong(index, 0);
        index = transport.currentIndex.load();
    }
    if (timelineSample.has_value() && consistent)
    {
        renderOnTimeline(buffer, block, *timelineSample, index);
    }
    else
    {
        if (!timelineSample.has_value())
            timeline.reset();
        renderTracks(buffer, block, consistent, index);
    }

    // VOL: exactly 1.0 leaves the samples untouched.
    buffer.applyGain(transport.outputGain.load());
}

void PlaybackEngine::followMidi(const juce::MidiBuffer& midiMessages, StreamAccess& access, float hostRate,
                                ResamplingQuality quality)
{
    const PlaylistSnapshot* snapshot = nullptr;
    int index = -1;
    if (playlist.read(snapshot, index))
    {
        const Block block{*snapshot, access, hostRate, quality};
        const auto perform = [this, &block](int action) { performTrackAction(action, block); };
        midiInput.performDeferred(perform);
        midiInput.handle(midiMessages, framesRendered, hostRate, true, perform);
    }
    else
    {
        midiInput.handle(midiMessages, framesRendered, hostRate, false, [](int) {});
    }
}

void PlaybackEngine::renderOnTimeline(juce::AudioBuffer<float>& buffer, const Block& block,
                                      juce::int64 hostSample, int index)
{
    // Before the list's start on the timeline nothing plays; the track that starts there starts on
    // its sample, inside the block if that is where it lies.
    const auto numFrames = buffer.getNumSamples();
    const auto silentFrames = timeline.framesBeforeStart(hostSample, numFrames, block.hostRate);
    if (silentFrames > 0)
    {
        timeline.waitForStart(block);
        // What was left fades out over the silence.
        juce::AudioBuffer<float> silent(buffer.getArrayOfWritePointers(), buffer.getNumChannels(), 0,
                                        silentFrames);
        voices.mixOthers(silent, block.access);
    }
    if (silentFrames == numFrames)
        return;
    juce::AudioBuffer<float> rest(buffer.getArrayOfWritePointers(), buffer.getNumChannels(), silentFrames,
                                  numFrames - silentFrames);
    if (timeline.follow(hostSample + silentFrames, rest.getNumSamples(), block))
        index = transport.currentIndex.load();
    renderTracks(rest, block, true, index);
}

void PlaybackEngine::renderTracks(juce::AudioBuffer<float>& buffer, const Block& block, bool consistent,
                                  int index)
{
    // A track that ends inside the block hands the rest of it to the next one, which starts on the
    // frame it is due. A handful of parts is plenty; what is left is silence until the next block.
    constexpr int maxPartsPerBlock = 8;
    const auto numFrames = buffer.getNumSamples();
    blockFrames = numFrames;
    othersMixedTo = 0;
    // A track that is over where it starts (a cue past its end) moves on at once, but only once a
    // block: a list of such tracks must not spin.
    int emptyParts = 0;
    for (int part = 0, done = 0; part < maxPartsPerBlock && done < numFrames && emptyParts < 2; ++part)
    {
        if (transport.stopped.load())
        {
            pause(block);
            break;
        }
        partStart = done;
        eventFrame = done;
        int used = 0;
        if (part == 0)
        {
            used = renderCurrent(buffer, block, consistent, index);
        }
        else
        {
            juce::AudioBuffer<float> rest(buffer.getArrayOfWritePointers(), buffer.getNumChannels(), done,
                                          numFrames - done);
            used = renderCurrent(rest, block, consistent, transport.currentIndex.load());
        }
        emptyParts += used == 0 ? 1 : 0;
        done += used;
    }

    if (buffer.getNumChannels() > 0 && othersMixedTo < numFrames)
    {
        juce::AudioBuffer<float> rest(buffer.getArrayOfWritePointers(), buffer.getNumChannels(),
                                      othersMixedTo, numFrames - othersMixedTo);
        voices.mixOthers(rest, block.access);
    }
}

int PlaybackEngine::renderCurrent(juce::AudioBuffer<float>& buffer, const Block& block, bool consistent,
                                  int index)
{
    PlaylistEntry* entry = nullptr;
    TrackStream* stream = nullptr;
    if (consistent)
    {
        entry = block.snapshot.get(index);
        if (entry == nullptr)
            return buffer.getNumSamples();
        stream = track.streamFor(*entry, index,
                                 {block.snapshot, block.access, block.hostRate, block.quality, eventFrame},
                                 buffer.getNumSamples());
        if (stream == nullptr && block.access.hasFailedToOpen(*entry))
        {
            if (changer.wasAdvancedInto())
            {
                skipUnreadable(index, block);
                return buffer.getNumSamples();
            }
            reportCouldNotOpen(*entry, index);
        }
    }
    else if (track.state.stream != nullptr &&
             block.snapshot.contains(track.state.entry, track.state.indexHint))
    {
        // The message thread is moving the current index with the list at this instant: go on
        // with the track that played, and decide about track changes in the next block.
        entry = track.state.entry;
        stream = track.state.stream;
    }

    if (buffer.getNumChannels() > 0 && entry != nullptr && stream != nullptr)
        return playTrack(buffer, *entry, *stream, block, consistent);
    return buffer.getNumSamples();
}

void PlaybackEngine::tell(TrackEvent event)
{
    event.frame = eventFrame;
    events.push(event);
}

PartPlan PlaybackEngine::planPart(const PlaylistEntry& entry, const TrackStream& stream, const Block& block,
                                  bool looping, bool mayChangeTrack, int numFrames)
{
    PartPlan::Inputs in;
    in.crossfadeSeconds = (double)mix.crossfadeSeconds.load();
    in.gapSeconds = (double)delay.load(std::memory_order_relaxed);
    const auto current = transport.currentIndex.load();
    const auto next = TrackSelection::resolve(current + 1, current, block.snapshot.size());
    const auto* nextEntry = next.outcome == TrackSelection::Outcome::select && next.index != current
                                ? block.snapshot.get(next.index)
                                : nullptr;
    in.stopsAfter = !looping && entry.hasStopMark();
    in.joinsNext = !looping && mayChangeTrack && nextEntry != nullptr && !in.stopsAfter;
    in.outgoingPlays = (double)stream.getTotalLength() / (double)stream.getFileSampleRate() -
                       juce::jmax(0.0, (double)entry.getCue());
    if (nextEntry != nullptr)
        in.incomingPlays = (double)nextEntry->getLength() - juce::jmax(0.0, (double)nextEntry->getCue());
    in.cueOverrun = (double)track.state.cueOverrun;
    in.hostRate = (double)block.hostRate;
    in.framesHearing = TrackEndRule::framesHearingTrack(
        stream.getNextHeardFrame(), (double)stream.getTotalLength(), stream.getResamplingRatio());
    in.outgoingFramesLeft = voices.outgoingFramesLeft();
    // The segue counts while it lies inside what the track plays from its cue.
    const auto segueFrame = (double)entry.getSegue() * (double)stream.getFileSampleRate();
    if (std::isfinite(segueFrame) && entry.getSegue() > juce::jmax(0.0f, entry.getCue()) &&
        segueFrame < (double)stream.getTotalLength())
        in.framesBeforeSegue = TrackEndRule::framesHearingTrack(stream.getNextHeardFrame(), segueFrame,
                                                                stream.getResamplingRatio());
    // A move back into the track starts its gap afresh.
    if (in.framesHearing > 0)
        track.state.gapFramesPlayed = 0;
    in.gapFramesPlayed = track.state.gapFramesPlayed;
    if (const auto entered = timeline.overlapEntryFor(transport.selectionSerial.load()))
        in.overlapDone = entered->done;
    in.numFrames = numFrames;
    return PartPlan::make(in);
}

void PlaybackEngine::applyRequestedMove(TrackStream& stream, const Block& block)
{
    // The cursor goes back to where it was for the seam's tail, then jumps.
    const auto heldAt = stream.getCursorPosition();
    if (!stream.applyRequestedPosition())
        return;
    const auto target = stream.getCursorPosition();
    stream.setNextReadPosition(heldAt);
    if (track.state.audible)
        voices.seam(stream, target, block.access, block.hostRate);
    else
        voices.moveSilently(stream, target);
}

void PlaybackEngine::followLoopPoints(PlaylistEntry& entry, TrackStream& stream, const Block& block)
{
    const auto fileRate = stream.getFileSampleRate();
    if ((float)stream.getCursorPosition() / fileRate > entry.getLoopEnd())
        voices.seam(stream, FrameIndex::fromSeconds(entry.getLoopStart(), fileRate, stream.getTotalLength()),
                    block.access, block.hostRate);
}

int PlaybackEngine::playTrack(juce::AudioBuffer<float>& buffer, PlaylistEntry& entry, TrackStream& stream,
                              const Block& block, bool mayChangeTrack)
{
    applyRequestedMove(stream, block);

    // Read only up to the frame where the next track is due.
    const auto numFrames = buffer.getNumSamples();
    const auto looping = transport.looping.load();
    const auto plan = planPart(entry, stream, block, looping, mayChangeTrack, numFrames);
    const auto frames = plan.frames;
    juce::AudioBuffer<float> part(buffer.getArrayOfWritePointers(), buffer.getNumChannels(), 0, frames);
    if (frames > 0)
        if (const auto missing = block.access.render(stream, part); missing > 0)
            streamer.noteMissingFrames(missing);

    // Loop and end rules, decided once per part after the read.
    // A loop with no length (B at or before A) is no loop: LOOP then repeats the whole track.
    const auto loopEnd = entry.getLoopEnd();
    const bool loopsAtoB = looping && loopEnd > 0.0f && entry.getLoopStart() < loopEnd;
    voices.applyVoiceGain(part, !loopsAtoB);
    // The part's audio is complete before the rules below: a seam or a crossfade they start
    // sounds from the next part on.
    voices.mixOthers(part, block.access);
    othersMixedTo = partStart + frames;
    if (fadeToStop.hasFadedOut())
    {
        eventFrame = partStart + frames;
        stopAndCueNext(block, TrackEvent::Reason::fadedOut);
        return numFrames;
    }
    // Once the heard position has passed the end (the gap, or a track that ended), nothing sounds
    // that a seam would have to fade out.
    track.state.audible = voices.getHeardFrame() < (double)stream.getTotalLength();

    if (loopsAtoB)
        followLoopPoints(entry, stream, block);

    entry.publishPosition(stream);
    if (stream.getCursorPosition() < stream.getTotalLength())
        track.state.cueOverrun = 0.0f;

    track.state.gapFramesPlayed += juce::jmax((juce::int64)0, (juce::int64)frames - plan.framesHearing);
    eventFrame = partStart + frames;
    TrackEndRule::Block ending;
    ending.framesUntilDue = plan.framesUntilDue;
    ending.playedFrames = frames;
    ending.looping = looping;
    ending.mayChangeTrack = mayChangeTrack;
    ending.overlapping = plan.overlaps;
    const auto outcome = TrackEndRule::decide(ending);
    // What is left of the track after this part, under the next one.
    const auto left = juce::jlimit((juce::int64)0, (juce::int64)INT32_MAX, plan.framesHearing - frames);
    followEndRule(outcome, entry, stream, block, {(int)left, plan.join.fades});
    // After a loop or a track change the rest of the buffer is the next part's.
    return outcome == TrackEndRule::Outcome::keepPlaying || outcome == TrackEndRule::Outcome::endWithoutMove
               ? numFrames
               : frames;
}

void PlaybackEngine::followEndRule(TrackEndRule::Outcome outcome, PlaylistEntry& entry, TrackStream& stream,
                                   const Block& block, Overlap overlap)
{
    switch (outcome)
    {
        case TrackEndRule::Outcome::keepPlaying:
            break;
        case TrackEndRule::Outcome::loopToStart:
            track.state.cueOverrun = 0.0f;
            voices.restartAfterEnd(stream, 0);
            entry.publishPosition(stream);
            break;
        case TrackEndRule::Outcome::advance:
        {
            track.state.cueOverrun = 0.0f;
            const auto current = transport.currentIndex.load();
            tell({TrackEvent::Kind::ended, TrackEvent::Reason::none, current, track.state.entryId});
            if (entry.hasStopMark())
                stopAndCueNext(block, TrackEvent::Reason::stopMark);
            else
                changer.advanceTo(current + 1, block);
            break;
        }
        case TrackEndRule::Outcome::endWithoutMove:
            track.state.cueOverrun = 0.0f;
            break;
        case TrackEndRule::Outcome::startOverlap:
            startOverlap(block, overlap);
            break;
    }
}

void PlaybackEngine::stopAndCueNext(const Block& block, TrackEvent::Reason reason)
{
    fadeToStop.reset();
    const auto current = transport.currentIndex.load();
    const auto entryId = track.state.entryId;
    changer.advanceTo(current + 1, block);
    transport.stopped = true;
    tell({TrackEvent::Kind::stopped, reason, current, entryId});
}

void PlaybackEngine::pause(const Block& block)
{
    fadeToStop.reset();
    if (!voices.pause(track.state.stream, track.state.audible, block.access, block.hostRate))
        return;
    track.state.audible = false;
    track.state.paused = true;
}

void PlaybackEngine::startOverlap(const Block& block, Overlap overlap)
{
    const auto current = transport.currentIndex.load();
    const auto selection = TrackSelection::resolve(current + 1, current, block.snapshot.size());
    auto* stream = track.state.stream;
    const auto entered = timeline.overlapEntryFor(transport.selectionSerial.load());
    timeline.overlapBegun();
    voices.beginOverlap(*stream, overlap.frames, overlap.fades,
                        entered ? (int)juce::jmin((juce::int64)INT32_MAX, entered->done) : 0);
    tell({TrackEvent::Kind::ended, TrackEvent::Reason::none, current, track.state.entryId});
    if (block.snapshot.contains(track.state.entry, track.state.indexHint))
        track.state.entry->detachSource(stream);
    track.state = {};

    // Chosen by the engine, like an auto-advance: a next track that cannot be read is moved over.
    auto expected = current;
    if (transport.currentIndex.compare_exchange_strong(expected, selection.index))
    {
        changer.noteAdvanced(transport.selectionSerial.fetch_add(1) + 1);
        if (entered)
            track.startNextAt(entered->nextFileFrame, 0);
    }
}

void PlaybackEngine::performTrackAction(int action, const Block& block)
{
    const auto current = TrackSelection::currentOf(transport.currentIndex.load(), block.snapshot.size());
    changer.select(action == NextTrack ? current + 1 : current - 1, block, false);
}

void PlaybackEngine::skipUnreadable(int index, const Block& block)
{
    const auto* entry = block.snapshot.get(index);
    tell({TrackEvent::Kind::movedOver, TrackEvent::Reason::unreadable, index,
          entry != nullptr ? entry->getEntryId() : 0});
    // Past the last track there is nothing readable left to move on to.
    if (index + 1 >= block.snapshot.size())
    {
        changer.forgetAdvance();
        transport.stopped = true;
        tell({TrackEvent::Kind::stopped, TrackEvent::Reason::endOfPlaylist, index});
        return;
    }
    changer.advanceTo(index + 1, block);
}

void PlaybackEngine::reportCouldNotOpen(const PlaylistEntry& entry, int index)
{
    const auto selection = transport.selectionSerial.load();
    if (selection == reportedUnopenedSelection)
        return;
    reportedUnopenedSelection = selection;
    tell({TrackEvent::Kind::couldNotOpen, TrackEvent::Reason::none, index, entry.getEntryId()});
}
