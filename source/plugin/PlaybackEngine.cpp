/*
 * Runs one audio block: it reads the playlist snapshot, applies MIDI actions, picks or reuses the
 * current track's stream, renders it, then applies the loop, end and auto-advance rules before the
 * output gain. The playback record ties one stream to one entry id and one selection serial, so
 * any new selection, even of the same index, stops the stream and starts a fresh one. Track
 * changes go through select(), whose compare-exchange lets a selection made by the message thread
 * at the same instant win. Auto-advance remembers its serial so that an unreadable track it
 * reached is skipped, while one the user picked is waited for.
 */
#include "plugin/PlaybackEngine.h"

#include "common/FrameIndex.h"

#include "plugin/TrackSelection.h"

PlaybackEngine::PlaybackEngine(Playlist& playlistToUse, TransportState& transportToUse,
                               TrackStreamer& streamerToUse, MidiLearnMap& midiMapToUse,
                               ReaderEpoch& audioEpochToUse, const HostParameter& delayToUse)
    : playlist(playlistToUse)
    , transport(transportToUse)
    , streamer(streamerToUse)
    , midiMap(midiMapToUse)
    , audioEpoch(audioEpochToUse)
    , delay(delayToUse)
    , realtimeAccess(streamerToUse)
    , exactAccess(streamerToUse)
{
}

void PlaybackEngine::process(juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midiMessages,
                             float hostRate, bool realtime)
{
    const ReaderEpoch::Scope inside(audioEpoch);
    // Chosen once here and passed down in each Block, so a block never mixes the two access paths.
    StreamAccess& access = realtime ? static_cast<StreamAccess&>(realtimeAccess) : exactAccess;
    streamer.publishHostFormat(hostRate, buffer.getNumSamples());

    const PlaylistSnapshot* snapshot = nullptr;
    int index = -1;
    // When read() reports no consistent view, MIDI track actions cannot be resolved against an
    // index and are queued for a later block.
    if (playlist.read(snapshot, index))
    {
        const Block block{*snapshot, access, hostRate};
        // Actions queued in earlier blocks run first and in arrival order, before this block's
        // MIDI.
        for (int i = 0; i < numDeferredActions; ++i)
            performTrackAction(deferredActions[(size_t)i], block);
        numDeferredActions = 0;
        handleMidi(midiMessages, &block);
    }
    else
    {
        handleMidi(midiMessages, nullptr);
    }

    // The input on channel 0 is never heard.
    buffer.clear();

    // Which track, if any, plays (read again: MIDI may have moved the index).
    const bool consistent = playlist.read(snapshot, index);
    const Block block{*snapshot, access, hostRate};
    const auto n = snapshot->size();
    if (n == 0)
        transport.stopped = true;
    // No current track (none yet, or an index left past a list that became shorter): the first
    // becomes current. An index past the list is only trusted outside a removal's window.
    if (n > 0 && (index < 0 || (consistent && index >= n)))
    {
        // Only replaces the index nobody else changed; the reload picks up whichever value won.
        // Example: index -1 in a 3-track list becomes 0.
        transport.currentIndex.compare_exchange_strong(index, 0);
        index = transport.currentIndex.load();
    }
    if (transport.stopped.load())
        return;

    PlaylistEntry* entry = nullptr;
    TrackStream* stream = nullptr;
    // Only a consistent view lets the index be trusted to look up the entry.
    if (consistent)
    {
        entry = snapshot->get(index);
        if (entry == nullptr)
            return;
        stream = streamFor(*entry, index, block, buffer.getNumSamples());
        // Skipping happens only for a track auto-advance reached; a user's choice stays silent
        // until the loader opens it.
        if (stream == nullptr && wasAdvancedInto() && block.access.hasFailedToOpen(*entry))
        {
            skipUnreadable(index, block);
            return;
        }
    }
    else if (playback.stream != nullptr && snapshot->contains(playback.entry, playback.indexHint))
    {
        // The message thread is moving the current index with the list at this instant: go on
        // with the track that played, and decide about track changes in the next block.
        entry = playback.entry;
        stream = playback.stream;
    }

    // A buffer with no channels renders nothing but still keeps the transport state updated above.
    if (buffer.getNumChannels() > 0 && entry != nullptr && stream != nullptr)
        playTrack(buffer, *entry, *stream, block, consistent);

    // VOL: exactly 1.0 leaves the samples untouched.
    buffer.applyGain(transport.outputGain.load());
}

void PlaybackEngine::handleMidi(const juce::MidiBuffer& midiMessages, const Block* consistentBlock)
{
    // In buffer order; sample positions are ignored.
    if (midiMessages.isEmpty())
        return;

    // midiActivity is set for any non-empty buffer, even when no binding matched.
    for (const auto metadata : midiMessages)
    {
        int action = -1;
        if (!midiMap.handleMessage(metadata.data, metadata.numBytes, action))
            continue;

        if (action == TogglePlay)
            transport.togglePlay();
        else if (action == ToggleLoop)
            transport.toggleLoop();
        else if (consistentBlock != nullptr)
            performTrackAction(action, *consistentBlock);
        else if (numDeferredActions < (int)deferredActions.size())
            deferredActions[(size_t)numDeferredActions++] = action;
    }
    transport.midiActivity = true;
}

void PlaybackEngine::playTrack(juce::AudioBuffer<float>& buffer, PlaylistEntry& entry, TrackStream& stream,
                               const Block& block, bool mayChangeTrack)
{
    // A move asked for by the message thread since the last block (drag, CUE, F10).
    stream.applyRequestedPosition();

    const auto missing = block.access.render(stream, buffer);
    if (missing > 0)
        streamer.noteMissingFrames(missing);

    // Loop and end rules, decided once per block after the read.
    const auto fileRate = stream.getFileSampleRate();
    const auto loopEnd = entry.getLoopEnd();
    // Example: loop end 30 s at 48000 Hz with the cursor at 1,450,000 frames gives about 30.2 s,
    // so the next read jumps back to the loop start.
    if (loopEnd > 0.0f && transport.looping.load())
    {
        const auto pos = (float)stream.getCursorPosition() / fileRate;
        if (pos > loopEnd)
            stream.setNextReadPosition(
                FrameIndex::fromSeconds(entry.getLoopStart(), fileRate, stream.getTotalLength()));
    }

    const auto pos = (float)stream.getCursorPosition() / fileRate;
    const auto len = (float)stream.getTotalLength() / fileRate;
    entry.publishPosition(stream);
    if (stream.getCursorPosition() < stream.getTotalLength())
        playback.cueOverrun = 0.0f;
    // The gap after the track is added to its length: a 120 s track with a 0.5 s delay ends at
    // 120.5 s; a cue 5 s past the end adds 5 s to the position, ending it 5 s sooner.
    if (pos + playback.cueOverrun >= len + delay.getValue())
    {
        playback.cueOverrun = 0.0f;
        if (transport.looping.load())
        {
            stream.setNextReadPosition(0);
            entry.publishPosition(stream);
        }
        else if (mayChangeTrack)
        {
            // Without a consistent view the end is noted but no track change is made; the next
            // block decides.
            advanceTo(transport.currentIndex.load() + 1, block);
        }
    }
}

void PlaybackEngine::performTrackAction(int action, const Block& block)
{
    const auto current = TrackSelection::currentOf(transport.currentIndex.load(), block.snapshot.size());
    // NextTrack steps forward one; any other action steps back one.
    select(action == NextTrack ? current + 1 : current - 1, block);
}

bool PlaybackEngine::select(int index, const Block& block, juce::uint32* newSelection)
{
    auto current = transport.currentIndex.load();
    const auto selection = TrackSelection::resolve(index, current, block.snapshot.size());
    if (selection.outcome == TrackSelection::Outcome::stop)
        transport.stopped = true;
    if (selection.outcome != TrackSelection::Outcome::select)
        return false;

    // The stream stops even if the exchange below then fails; the next block's streamFor opens
    // whichever track won.
    if (block.snapshot.get(current) != nullptr)
        stopPlaying(block);
    // A selection the message thread made at this instant wins over ours.
    if (!transport.currentIndex.compare_exchange_strong(current, selection.index))
        return false;
    // The new serial, not the old one, so streamFor sees a changed selection even when the index
    // is the same.
    const auto serial = transport.selectionSerial.fetch_add(1) + 1;
    if (newSelection != nullptr)
        *newSelection = serial;
    return true;
}

void PlaybackEngine::advanceTo(int index, const Block& block)
{
    juce::uint32 serial = 0;
    if (select(index, block, &serial))
    {
        advancedSelection = serial;
        hasAdvanced = true;
    }
}

bool PlaybackEngine::wasAdvancedInto() const noexcept
{
    // Any later selection bumps the serial, so a user's choice turns this false.
    return hasAdvanced && transport.selectionSerial.load() == advancedSelection;
}

void PlaybackEngine::skipUnreadable(int index, const Block& block)
{
    // Past the last track there is nothing readable left to move on to.
    if (index + 1 >= block.snapshot.size())
    {
        hasAdvanced = false;
        transport.stopped = true;
        return;
    }
    advanceTo(index + 1, block);
}

TrackStream* PlaybackEngine::streamFor(PlaylistEntry& entry, int index, const Block& block, int numSamples)
{
    const auto selection = transport.selectionSerial.load();
    // Reused only for the same entry id under the same selection; the entry pointer and index are
    // refreshed because the snapshot may be a newer one.
    if (playback.stream != nullptr)
    {
        if (playback.entryId == entry.getEntryId() && playback.selection == selection)
        {
            playback.entry = &entry;
            playback.indexHint = index;
            return playback.stream;
        }
        stopPlaying(block);
    }

    juce::int64 start = 0;
    auto* stream = block.access.start(entry, selection, block.hostRate, numSamples, start);
    if (stream == nullptr)
        return nullptr;

    stream->restartAt(start);
    entry.resetPositionToCue();
    entry.attachSource(*stream);
    const auto fileRate = stream->getFileSampleRate();
    const auto cue = entry.getCue();
    // Example: a cue at 125 s in a 120 s track gives an overrun of 5 s.
    const auto overrun = FrameIndex::isBeyondEnd(cue, fileRate, stream->getTotalLength())
                             ? cue - (float)stream->getTotalLength() / fileRate
                             : 0.0f;
    playback = {&entry, index, stream, entry.getEntryId(), selection, overrun};
    return stream;
}

void PlaybackEngine::stopPlaying(const Block& block)
{
    if (playback.stream == nullptr)
        return;

    // The entry is touched only while it is still in the snapshot; the stream is stopped either
    // way.
    if (block.snapshot.contains(playback.entry, playback.indexHint))
        playback.entry->detachSource(playback.stream);
    block.access.stop(*playback.stream);
    playback = {};
}
