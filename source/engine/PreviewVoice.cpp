/*
 * Renders the preview output one block at a time. render first folds MIDI toggle presses into
 * PreviewState. It then either fades out and releases the stream, or asks startStream for a stream
 * at the requested time, renders it and applies the preview gain. startStream compares
 * PreviewState's request serial with appliedSerial to tell a new request from one already taken,
 * and keeps, replaces or opens the stream to match. applyGain and release share lastGain, rampIn
 * and sounding with render, so that a move ramps in from silence and a stop fades from the last
 * gain to zero.
 */
#include "engine/PreviewVoice.h"

#include "common/FrameIndex.h"
#include "engine/PlaylistEntry.h"

namespace
{
// Linear search of the snapshot by entry id. It returns null when no row has that id, which
// callers read as the entry having left the list.
PlaylistEntry* findEntry(const PlaylistSnapshot& snapshot, juce::uint64 entryId) noexcept
{
    for (int i = 0; i < snapshot.size(); ++i)
        if (auto* entry = snapshot.get(i); entry->getEntryId() == entryId)
            return entry;
    return nullptr;
}
} // namespace

PreviewVoice::PreviewVoice(PreviewState& stateToUse, TransportState& transportToUse,
                           TrackStreamer& streamerToUse) noexcept
    : state(stateToUse)
    , transport(transportToUse)
    , streamer(streamerToUse)
{
}

void PreviewVoice::render(juce::AudioBuffer<float>* output, const Block& block)
{
    // Published every block, so other threads can tell whether the host gave a preview output.
    state.outputConnected.store(output != nullptr);
    // Taken before the null check, so presses are consumed even without an output; a start they
    // make is cancelled just below.
    takeTogglePresses(block.snapshot);
    if (output == nullptr)
    {
        // Nothing could be heard: a preview asked for now would start unheard and run on.
        state.playing.store(false);
        release(block.realtime);
        return;
    }

    const auto numSamples = output->getNumSamples();
    // Cleared first, so every return below leaves silence wherever no stream sample is rendered.
    output->clear();
    if (!state.playing.load())
    {
        // What sounded fades out over this block rather than stopping with a click.
        if (stream != nullptr && sounding)
        {
            // A non-realtime run passes the exact decoder so the stream decodes on this thread; a
            // realtime run passes null.
            stream->render(*output, 0, numSamples, block.realtime ? nullptr : &streamer.getExactDecoder(),
                           !block.realtime);
            // With stopping set the target is 0, so the block ramps from lastGain down to silence.
            // The release that follows clears sounding, so the fade happens in one block only.
            applyGain(*output, numSamples, block.rampFrames, true);
        }
        release(block.realtime);
        return;
    }

    // Null while the entry is gone, while the loader has not prepared the stream, or after an
    // exact open failed; the output then stays cleared.
    auto* playing = startStream(block, numSamples);
    if (playing == nullptr)
        return;
    stream->render(*output, 0, numSamples, block.realtime ? nullptr : &streamer.getExactDecoder(),
                   !block.realtime);
    applyGain(*output, numSamples, block.rampFrames, false);
    // Records that audible samples went out, so a later stop fades out and a later move ramps in.
    sounding = true;

    // The next frame to be heard is a file frame, so it is converted at the file's own rate, not
    // the host's.
    const auto heard = stream->getNextHeardFrame();
    state.positionSeconds.store(FrameIndex::secondsOf((juce::int64)heard, stream->getFileSampleRate()));
    // At the file's end the preview is over; a request that came meanwhile stays.
    if (heard >= (double)stream->getTotalLength() && state.requestSerial.load() == appliedSerial)
        state.playing.store(false);
}

void PreviewVoice::takeTogglePresses(const PlaylistSnapshot& snapshot)
{
    // exchange(0) takes every press since the last block at once. Only the parity counts: three
    // presses act as one, and two cancel out.
    const auto presses = transport.pendingPreviewToggles.exchange(0);
    if ((presses & 1u) == 0)
        return;
    // An odd count while playing stops the preview; otherwise it starts the selected row.
    if (state.playing.load())
    {
        state.stop();
        return;
    }
    // Nothing starts when the selected row is not in the snapshot; otherwise the row resumes where
    // resumeSecondsFor puts it, given its cue and length.
    const auto selected = state.selectedEntryId.load();
    if (const auto* entry = findEntry(snapshot, selected))
        state.start(selected, state.resumeSecondsFor(selected, entry->getCue(), entry->getLength()));
}

TrackStream* PreviewVoice::startStream(const Block& block, int numSamples)
{
    // A serial equal to appliedSerial means this request was already applied to the current
    // stream.
    const auto serial = state.requestSerial.load();
    const auto entryId = state.entryId.load();
    const auto seconds = state.startSeconds.load();
    auto* entry = findEntry(block.snapshot, entryId);
    if (entry == nullptr)
    {
        // The row left the list.
        state.playing.store(false);
        release(block.realtime);
        return nullptr;
    }

    // A stream of another entry, or one made for another host rate or quality, is let go first, so
    // that the code below opens a fresh one.
    if (stream != nullptr && (entryId != streamEntryId || !stream->matches(block.hostRate, block.quality)))
        release(block.realtime);
    // Same entry, same format and no new request: the stream keeps playing from where it is,
    // without a restart.
    if (stream != nullptr && serial == appliedSerial)
        return stream;

    if (stream == nullptr)
    {
        const auto streamId = PreviewState::streamIdOf(entryId);
        if (block.realtime)
        {
            auto* found = streamer.find(streamId, block.hostRate, block.quality);
            // Named first, then checked, so that the loader cannot close it in between.
            streamer.setRole(StreamRole::preview, found);
            // The second find confirms the stream is still the loader's after the role was set. If
            // it is not, the role is cleared and failed reports whether the loader could not open
            // the file. playing stays set, so the next block tries again.
            if (found == nullptr || streamer.find(streamId, block.hostRate, block.quality) != found)
            {
                streamer.setRole(StreamRole::preview, nullptr);
                state.failed.store(streamer.hasFailedToOpen(streamId));
                return nullptr;
            }
            stream = found;
        }
        else
        {
            // Exact runs open and decode here. A failure stops the preview instead of retrying
            // every block.
            stream = streamer.getExactDecoder().openNow(streamId, entry->getPath(), block.hostRate,
                                                        numSamples, block.quality, StreamRole::preview);
            state.failed.store(stream == nullptr);
            if (stream == nullptr)
            {
                state.playing.store(false);
                return nullptr;
            }
        }
        streamEntryId = entryId;
        // A fresh start is not touched: the preview is the file's own samples from the frame.
        lastGain = state.gain.load();
        rampIn = false;
    }
    else
    {
        // A move while it plays.
        rampIn = sounding;
    }

    // Both a new stream and a new request on the open one restart at the requested frame,
    // converted from seconds at the file's rate; appliedSerial then marks the request as taken.
    stream->restartAt(
        FrameIndex::fromSeconds(seconds, stream->getFileSampleRate(), stream->getTotalLength()));
    appliedSerial = serial;
    return stream;
}

void PreviewVoice::applyGain(juce::AudioBuffer<float>& output, int numSamples, int rampFrames, bool stopping)
{
    const auto target = stopping ? 0.0f : state.gain.load();
    // A move ramps from silence to the target over min(numSamples, rampFrames) frames. For
    // example, with 512 samples and rampFrames 220 it ramps over 220 frames, then holds the target
    // for the other 292.
    if (rampIn && rampFrames > 0)
    {
        const auto frames = juce::jmin(numSamples, rampFrames);
        output.applyGainRamp(0, frames, 0.0f, target);
        if (numSamples > frames)
            output.applyGain(frames, numSamples - frames, target);
        rampIn = false;
        lastGain = target;
        return;
    }
    rampIn = false;
    // Otherwise the block ramps from the last block's gain to the target, so a volume change
    // glides over one block. At unity on both ends the samples are left untouched.
    if (lastGain != 1.0f || target != 1.0f)
    {
        output.applyGainRamp(0, numSamples, lastGain, target);
    }
    lastGain = target;
}

void PreviewVoice::release(bool realtime)
{
    // A realtime run only drops the preview role, while an exact run closes the stream itself.
    // Clearing sounding keeps a later stopped block from fading a stream that is gone.
    if (stream == nullptr)
        return;
    if (realtime)
        streamer.setRole(StreamRole::preview, nullptr);
    else
        streamer.getExactDecoder().closeNow(stream);
    stream = nullptr;
    streamEntryId = 0;
    sounding = false;
}
