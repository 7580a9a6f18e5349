#include "engine/CurrentTrack.h"

#include "common/FrameIndex.h"

CurrentTrack::CurrentTrack(TransportState& transportToUse, VoiceMix& voicesToUse,
                           TrackEventQueue& eventsToUse) noexcept
    : transport(transportToUse)
    , voices(voicesToUse)
    , events(eventsToUse)
{
}

TrackStream* CurrentTrack::streamFor(PlaylistEntry& entry, int index, const Where& where, int numSamples)
{
    const auto selection = transport.selectionSerial.load();
    if (state.stream != nullptr)
    {
        if (state.entryId == entry.getEntryId() && state.selection == selection)
        {
            state.entry = &entry;
            state.indexHint = index;
            if (state.paused)
            {
                state.paused = false;
                voices.resumeVoice(where.hostRate);
            }
            return state.stream;
        }
        // The message thread chose another track (or the same again) while this one played.
        voices.leave(state.stream, state.audible, where.access, where.hostRate);
        stop(where.snapshot, where.access);
    }
    return start(entry, index, where, numSamples);
}

TrackStream* CurrentTrack::start(PlaylistEntry& entry, int index, const Where& where, int numSamples)
{
    const auto selection = transport.selectionSerial.load();
    juce::int64 startFrame = 0;
    auto* stream =
        where.access.start(entry, selection, where.hostRate, where.quality, numSamples, startFrame);
    if (stream == nullptr)
        return nullptr;

    // A position the user chose before the track started is where it starts (the time the loader
    // may have made the engine wait is not carried over to it); a locate of the host's timeline
    // plays the layout's frame, and what the wait carried.
    if (startOverride >= 0)
    {
        const auto cueFrame =
            FrameIndex::fromSeconds(entry.getCue(), stream->getFileSampleRate(), stream->getTotalLength());
        startFrame =
            juce::jlimit((juce::int64)0, stream->getTotalLength(), startOverride + (startFrame - cueFrame));
    }
    else if (entry.hasChosenStart())
        startFrame = FrameIndex::fromSeconds(entry.getPosition(), stream->getFileSampleRate(),
                                             stream->getTotalLength());
    stream->restartAt(startFrame);
    // Taken only once the stream stands there: until then the loader keeps the chosen start's pad,
    // and after it the stream's read-ahead covers it.
    entry.takeStartPosition();
    entry.attachSource(*stream);
    const auto fileRate = stream->getFileSampleRate();
    const auto cue = entry.getCue();
    const auto overrun = FrameIndex::isBeyondEnd(cue, fileRate, stream->getTotalLength())
                             ? cue - (float)stream->getTotalLength() / fileRate
                             : 0.0f;
    state = {&entry, index, stream, entry.getEntryId(), selection, overrun};
    state.gapFramesPlayed = startOverride >= 0 ? gapOverride : 0;
    startOverride = -1;
    gapOverride = 0;
    voices.startVoice(entry, *stream, startFrame, where.hostRate);
    TrackEvent started{TrackEvent::Kind::started, TrackEvent::Reason::none, index, entry.getEntryId()};
    started.frame = where.frame;
    events.push(started);
    return stream;
}

void CurrentTrack::stop(const PlaylistSnapshot& snapshot, StreamAccess& access)
{
    if (state.stream == nullptr)
        return;
    if (snapshot.contains(state.entry, state.indexHint))
        state.entry->detachSource(state.stream);
    access.stop(*state.stream);
    state = {};
}
