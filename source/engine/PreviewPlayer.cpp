/*
 * Turns preview requests into PreviewState writes, each followed by a wake of the streamer. On the
 * playing thread, it renders PreviewVoice against whichever playlist snapshot it reads inside the
 * audio epoch. toggle plays the entry it is given, else the selected row, else the current one. It
 * starts from where the last preview of that entry stood, or else from the entry's cue.
 */
#include "engine/PreviewPlayer.h"

PreviewPlayer::PreviewPlayer(PreviewState& stateToUse, const Playlist& playlistToUse,
                             TransportState& transport, TrackStreamer& streamerToUse,
                             ReaderEpoch& audioEpochToUse, const MixSettings& mixToUse) noexcept
    : state(stateToUse)
    , playlist(playlistToUse)
    , streamer(streamerToUse)
    , audioEpoch(audioEpochToUse)
    , mix(mixToUse)
    , voice(stateToUse, transport, streamerToUse)
{
}

void PreviewPlayer::toggle(const PlaylistEntry* entry)
{
    if (state.playing.load())
    {
        stop();
        return;
    }
    if (entry == nullptr)
        entry = selectedOrCurrent();
    if (entry != nullptr)
        start(*entry, state.resumeSecondsFor(entry->getEntryId(), entry->getCue(), entry->getLength()));
}

void PreviewPlayer::start(const PlaylistEntry& entry, float seconds)
{
    state.start(entry.getEntryId(), seconds);
    // Wakes the streamer so that the new request, which the track loader reads, is acted on.
    streamer.wake();
}

void PreviewPlayer::move(float seconds)
{
    state.moveTo(seconds);
    streamer.wake();
}

const PlaylistEntry* PreviewPlayer::selectedOrCurrent() const
{
    const auto selected = state.selectedEntryId.load();
    for (int i = 0; i < playlist.size(); ++i)
        if (const auto* entry = playlist.get(i); entry->getEntryId() == selected)
            return entry;
    return playlist.get(playlist.getCurrentIndex());
}

void PreviewPlayer::render(juce::AudioBuffer<float>* output, float hostRate, ResamplingQuality quality,
                           bool realtime)
{
    // Inside the audio epoch, so that the snapshot, its entries and the preview's stream stay alive.
    const ReaderEpoch::Scope inside(audioEpoch);
    // An empty list stands in when no snapshot has been published, so the voice always has a list
    // to search.
    static const PlaylistSnapshot noEntries;
    const PlaylistSnapshot* snapshot = nullptr;
    int index = -1;
    // The preview finds its entry by id, so an index being moved does not matter to it.
    playlist.read(snapshot, index);
    // The seam ramp in frames at the host rate, truncated. For example, 0.005 s at 48000 Hz gives
    // 240 frames.
    const auto rampFrames = (int)(mix.seamRampSeconds.load() * hostRate);
    voice.render(output,
                 {snapshot != nullptr ? *snapshot : noEntries, hostRate, quality, realtime, rampFrames});
}
