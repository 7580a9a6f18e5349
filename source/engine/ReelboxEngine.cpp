/*
 * Wires the playlist, playback engine, preview player, track loader, restore job and loudness
 * analyzer together, and drives them from each thread's entry point. render follows the host
 * transport, runs the engine, then the preview, then applies MIDI requests for the current entry
 * inside the audio epoch. serviceMessageThread does the message thread's periodic work. The
 * constructor loads the settings store and seeds the decoded-length cache before the loader
 * starts, and the destructor stops jobs and the loader before clearing and saving. Restores go
 * through StateRestoreJob, whose callbacks replace the playlist and later swap unchecked rows for
 * checked ones.
 */
#include "engine/ReelboxEngine.h"

#include "common/PluginFolder.h"
#include "common/ThreadRole.h"
#include "engine/FolderScanJob.h"
#include "engine/TrackSelection.h"
#include "media/DecodedLengthCache.h"
#include "media/ReelboxFormats.h"

#include <cmath>

// The playlist, engine and preview player receive a reference to streamer, which as the last
// declared member is initialized after them.
ReelboxEngine::ReelboxEngine(SettingsStore::Access storeAccess, MidiMapFile midiMapFile)
    : settingsStore(std::make_unique<SettingsStore>(storeAccess))
    , midiMap(midiMapFile == MidiMapFile::pluginFolder ? PluginFolder::getMidiMapFile() : juce::File())
    , playlist(formatManager, *settingsStore, transport, preview, audioEpoch, streamer)
    , engine(playlist, transport, streamer, midiMap, audioEpoch, gapSeconds, mix, show, trackEvents)
    , previewPlayer(preview, playlist, transport, streamer, audioEpoch, mix)
    , restoreJob(std::make_unique<StateRestoreJob>(
          formatManager,
          [this](const PlaylistState& state, std::vector<PlaylistEntry::FileInfo> infos)
          { applyRestoredPlaylist(state, std::move(infos)); },
          [this](size_t firstRow, std::vector<PlaylistEntry::FileInfo> infos)
          { fillRestoredRows(firstRow, std::move(infos)); }))
    , streamer(formatManager, audioEpoch, playlist)
{
    // Done before the loader thread starts at the end of this constructor.
    ReelboxFormats::registerAll(formatManager);
    settingsStore->load(PluginFolder::getSettingsStoreFile());
    // What earlier sessions learned by decoding compressed files to count them, so that files that
    // did not change are not decoded again.
    for (const auto& count : settingsStore->getDecodedLengths())
        DecodedLengthCache::shared().remember(count);
    streamer.startLoading();
}

ReelboxEngine::~ReelboxEngine()
{
    restoreJob.reset();
    // Its worker reads through our format manager and its entries would be appended to us.
    folderScan.reset();
    // The loader stops before the playlist is cleared, since the streamer was built on the
    // playlist.
    streamer.stopLoading();
    // The entries store their points into the store when they leave, so they go first.
    playlist.clear();
    // This session's counts are stored before the save, so they reach the file.
    storeNewLengthCounts();
    settingsStore->save(PluginFolder::getSettingsStoreFile());
}

void ReelboxEngine::prepare(double sampleRate, int maximumBlockSize)
{
    hostFollower.reset();
    // The loader gets the host's rate and block size together with the current quality.
    streamer.publishHostFormat((float)sampleRate, maximumBlockSize, resamplingQuality.load());
}

void ReelboxEngine::render(juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi,
                           const HostBlock& host)
{
    // Marks this thread as the audio thread for the length of the block.
    const ThreadRoles::Scope role(ThreadRole::audio);
    const auto timelineSample = hostFollower.follow(host.playHead, transport, buffer.getNumSamples());
    engine.process(buffer, midi, host.sampleRate, host.realtime, resamplingQuality.load(), timelineSample);
    // The preview uses the same rate, quality and realtime rule as the main output.
    previewPlayer.render(host.preview, host.sampleRate, resamplingQuality.load(), host.realtime);
    // Runs after the engine, so a MIDI point set reads the play position this block ended on.
    applyMidiEntryRequests();
}

void ReelboxEngine::writeMidiFeedback(juce::MidiBuffer& out) noexcept
{
    // While feedback is off, a default frame is written instead of a captured one.
    midiFeedback.write(midiFeedback.isEnabled() ? captureFeedbackFrame() : MidiFeedbackRule::Frame{}, out);
}

MidiFeedbackRule::Frame ReelboxEngine::captureFeedbackFrame() noexcept
{
    MidiFeedbackRule::Frame frame;
    frame.lit[playLight] = !transport.stopped.load();
    frame.lit[loopLight] = transport.looping.load();
    frame.lit[followHostLight] = transport.followHost.load();
    frame.lit[previewLight] = preview.playing.load();
    // The stop-mark light first copies the last frame's value, so it holds when playlist.read
    // fails while the index moves.
    if (const auto* previous = midiFeedback.getPrevious())
        frame.lit[stopMarkLight] = previous->lit[stopMarkLight];
    {
        // Inside the audio epoch, so that the snapshot and its entries stay alive while they are read.
        const ReaderEpoch::Scope inside(audioEpoch);
        const PlaylistSnapshot* snapshot = nullptr;
        int index = -1;
        if (playlist.read(snapshot, index))
        {
            // currentOf maps the read index to a row of a snapshot that size; a null entry leaves
            // the light off.
            const auto* entry = snapshot->get(TrackSelection::currentOf(index, snapshot->size()));
            frame.lit[stopMarkLight] = entry != nullptr && entry->hasStopMark();
        }
    }
    for (int light = 0; light < numFeedbackLights; ++light)
        frame.bindings[(size_t)light] = midiMap.getBindingHead(actionOfLight(light));
    return frame;
}

void ReelboxEngine::applyMidiEntryRequests() noexcept
{
    // Loaded, not taken: they are cleared below only once the snapshot can be read, so a failed
    // read leaves them for the next block.
    const auto toggles = transport.pendingStopMarkToggles.load();
    auto hotCue = transport.pendingHotCueJump.load();
    const auto pointSets = transport.pendingPointSets.load();
    if (toggles == 0 && hotCue == 0 && pointSets == 0)
        return;

    // Inside the audio epoch, so that the snapshot, the entry and its stream stay alive while they
    // are used.
    const ReaderEpoch::Scope inside(audioEpoch);
    const PlaylistSnapshot* snapshot = nullptr;
    int index = -1;
    if (!playlist.read(snapshot, index))
        return;
    // Subtracts only the toggles seen, so presses added since the load stay counted.
    transport.pendingStopMarkToggles.fetch_sub(toggles);
    // A jump that came meanwhile is newer: it stays for the next block.
    transport.pendingHotCueJump.compare_exchange_strong(hotCue, 0);
    // Clears only the bits seen, so a set that arrived since the load stays pending.
    transport.pendingPointSets.fetch_and(~pointSets);

    auto* entry = snapshot->get(TrackSelection::currentOf(index, snapshot->size()));
    if (entry == nullptr)
        return;
    // Two toggles leave the mark as it was.
    if ((toggles & 1u) != 0)
        entry->toggleStopMark();
    // Where the block left the track, before a jump moves it.
    if ((pointSets & TransportState::setSegue) != 0)
        entry->setSegue(entry->getPosition());
    if ((pointSets & TransportState::setIntro) != 0)
        entry->setIntro(entry->getPosition());
    if (entry->hasHotCue(hotCue))
    {
        // A position request, as the message thread's jumps are: the stream takes it at its next
        // block, through the seam ramp; the loader is told to decode there.
        entry->setPosition(entry->getHotCue(hotCue));
        streamer.wake();
    }
}

void ReelboxEngine::serviceMessageThread()
{
    REELBOX_ASSERT_THREAD(ThreadRole::message);
    playlist.collectRetired();
    updateLoudness();
    // Folds bindings learned on the audio thread into the table and frees replaced tables.
    midiMap.update();
    storeNewLengthCounts();
    pointsAutosave.look(juce::Time::currentTimeMillis(), juce::Time::getMillisecondCounterHiRes());
}

void ReelboxEngine::storeNewLengthCounts()
{
    // Each count is stored with the file's size and modification time alongside its frame count,
    // keyed by its path.
    for (const auto& count : DecodedLengthCache::shared().takeNewCounts())
        settingsStore->storeDecodedLength(SettingsStore::keyForPath(count.path), count.path, count.frames,
                                          count.size, count.modifiedMs);
}

void ReelboxEngine::performAction(int action, PlaylistEntry* entry)
{
    // Read once, before the switch; NEXT and PREVIOUS select one row after or before it.
    const auto current = playlist.getCurrentIndex();
    switch (action)
    {
        case NextTrack:
            // A press takeGo refuses does nothing; the other actions are not guarded.
            if (takeGo())
                playlist.select(current + 1);
            break;
        case PreviousTrack:
            if (takeGo())
                playlist.select(current - 1);
            break;
        case TogglePlay:
            if (takeGo())
                togglePlay();
            break;
        case ToggleLoop:
            toggleLoop();
            break;
        case JumpToCue:
            // Through the playlist, which keeps an open stream from being deleted while the position
            // is written.
            if (entry != nullptr)
                playlist.setEntryPosition(entry, entry->getCue());
            break;
        case ToggleFollowHost:
            toggleFollowHost();
            break;
        case FadeOutAndStop:
            fadeOutAndStop();
            break;
        case TogglePreview:
            previewPlayer.toggle(entry);
            break;
        case ToggleStopMark:
            if (entry != nullptr)
                entry->toggleStopMark();
            else
                playlist.toggleStopMark(current);
            break;
        case SetSegueAtPosition:
        case SetIntroAtPosition:
            if (auto* target = entry != nullptr ? entry : playlist.get(current))
            {
                const auto position = target->getPosition();
                action == SetSegueAtPosition ? target->setSegue(position) : target->setIntro(position);
            }
            break;
        default:
            // Every action not named above is read as a hot-cue action through hotCueOf;
            // jumpToHotCue ignores a null entry or an unset cue.
            jumpToHotCue(entry != nullptr ? entry : playlist.get(current), hotCueOf(action));
            break;
    }
}

void ReelboxEngine::jumpToHotCue(PlaylistEntry* entry, int hotCue)
{
    if (entry != nullptr && entry->hasHotCue(hotCue))
        playlist.setEntryPosition(entry, entry->getHotCue(hotCue));
}

bool ReelboxEngine::takeGo()
{
    // The guard weighs the current millisecond counter against the go window from ShowSettings.
    return goGuard.take(juce::Time::getMillisecondCounterHiRes(), (double)show.goWindowMs.load());
}

void ReelboxEngine::fadeOutAndStop()
{
    // Only counted here; the playing thread acts on the count at its next block.
    transport.fadeToStopPresses.fetch_add(1);
}

void ReelboxEngine::restore(PlaylistState state)
{
    // Stopped first, so the old list does not go on playing while the job reads the new one.
    transport.stopped = true;
    preview.stop();
    transport.outputGain = state.volume;
    transport.looping = state.looping;
    transport.followHost = state.followHost;
    transport.followTimeline = state.followTimeline;
    transport.timelineStartSeconds = state.timelineStartSeconds;
    resamplingQuality = state.quality;
    restoreJob->request(std::move(state));
}

void ReelboxEngine::updateLoudness()
{
    for (const auto& done : loudnessAnalyzer.takeFinished())
    {
        // A failed measurement is neither handed to entries nor stored.
        if (!done.result.measured)
            continue;
        // Every row holding the id gets the result; the store gets it by path even when no row
        // holds the entry any more.
        for (int i = 0; i < playlist.size(); ++i)
            if (auto* entry = playlist.get(i); entry->getEntryId() == done.entryId)
            {
                entry->setLoudness(done.result.integratedLufs, done.result.truePeakDb);
                ++loudnessRevision;
                noteLoudnessMeasured(*entry, i);
            }
        settingsStore->storeLoudness(
            SettingsStore::keyForPath(done.path), done.path,
            {done.result.integratedLufs, done.result.truePeakDb, done.fileSize, done.modifiedMs});
    }

    for (int i = 0; i < playlist.size(); ++i)
    {
        auto* entry = playlist.get(i);
        // insert fails for an id already requested, so each entry is asked for once; entries of no
        // length are skipped.
        if (entry->isLoudnessMeasured() || entry->getLength() <= 0.0f ||
            !loudnessRequested.insert(entry->getEntryId()).second)
            continue;
        loudnessAnalyzer.request(entry->getEntryId(), entry->getPath());
    }
    forgetLoudnessRequestsOfRemovedEntries();

    // The track that plays and the one after it go first: a big playlist takes a while.
    const auto current = transport.currentIndex.load();
    // Asks for the next track and the playing one; a null from get is skipped.
    for (const auto index : {current + 1, current})
        if (auto* entry = playlist.get(index); entry != nullptr && !entry->isLoudnessMeasured())
            loudnessAnalyzer.prioritize(entry->getEntryId());
}

void ReelboxEngine::forgetLoudnessRequestsOfRemovedEntries()
{
    // Every add and every restore makes new entries: without this the set grew for as long as the
    // instance lived.
    if (loudnessRequested.size() <= (size_t)playlist.size())
        return;
    std::unordered_set<juce::uint64> present;
    for (int i = 0; i < playlist.size(); ++i)
        present.insert(playlist.get(i)->getEntryId());
    for (auto it = loudnessRequested.begin(); it != loudnessRequested.end();)
        it = present.count(*it) != 0 ? std::next(it) : loudnessRequested.erase(it);
}

bool ReelboxEngine::waitForLoudness(int timeoutMs)
{
    // The update before the wait sends requests for new entries, and the one after it collects
    // what finished meanwhile.
    updateLoudness();
    const auto idle = loudnessAnalyzer.waitUntilIdle(timeoutMs);
    updateLoudness();
    return idle;
}

void ReelboxEngine::measureLoudnessNow(const std::atomic<bool>* cancel)
{
    for (int i = 0; i < playlist.size(); ++i)
    {
        // Checked before each entry; measureFile gets the same flag for the file in progress.
        if (cancel != nullptr && cancel->load())
            return;
        auto* entry = playlist.get(i);
        if (entry->isLoudnessMeasured() || entry->getLength() <= 0.0f)
            continue;
        const auto result = LoudnessMeter::measureFile(formatManager, juce::File(entry->getPath()), cancel);
        if (result.measured)
        {
            entry->setLoudness(result.integratedLufs, result.truePeakDb);
            ++loudnessRevision;
            noteLoudnessMeasured(*entry, i);
        }
    }
}

void ReelboxEngine::setSeamRampSeconds(float seconds)
{
    // Clamped to 0 to 10 ms, so 0.05 becomes 0.01; NaN or infinity gives 0.
    mix.seamRampSeconds = std::isfinite(seconds) ? juce::jlimit(0.0f, 0.01f, seconds) : 0.0f;
}

void ReelboxEngine::setCrossfadeSeconds(float seconds)
{
    // No upper bound: -2 becomes 0, and 12 stays 12.
    mix.crossfadeSeconds = std::isfinite(seconds) ? juce::jmax(0.0f, seconds) : 0.0f;
}

void ReelboxEngine::setLoudnessTarget(bool enabled, float targetLufs)
{
    // A non-finite target keeps the previous one, while the switch still changes.
    if (std::isfinite(targetLufs))
        mix.targetLufs = targetLufs;
    mix.targetEnabled = enabled;
}

void ReelboxEngine::noteLoudnessMeasured(const PlaylistEntry& entry, int index)
{
    // Once the vector holds a queue's capacity, further events are dropped until takeTrackEvents
    // empties it.
    if (loudnessEvents.size() >= (size_t)TrackEventQueue::capacity)
        return;
    TrackEvent event{TrackEvent::Kind::loudnessMeasured, TrackEvent::Reason::none, index, entry.getEntryId()};
    event.lufs = entry.getLoudness();
    event.truePeakDb = entry.getTruePeak();
    loudnessEvents.push_back(event);
}

void ReelboxEngine::takeTrackEvents(std::vector<TrackEvent>& into)
{
    trackEvents.takeAll(into);
    // Engine events come first and loudness events after them, whatever their order in time.
    into.insert(into.end(), loudnessEvents.begin(), loudnessEvents.end());
    loudnessEvents.clear();
}

PlaylistState ReelboxEngine::capturePlaylistState() const
{
    PlaylistState state;
    // A restore not yet published wins, so a save in the meantime writes the restored list rather
    // than the one on screen.
    if (auto pending = restoreJob->getPending())
    {
        state.entries = std::move(pending->entries);
        state.current = pending->current;
    }
    else
    {
        playlist.captureEntries(state.entries, state.current);
    }
    state.volume = transport.outputGain.load();
    state.looping = transport.looping.load();
    state.quality = resamplingQuality.load();
    state.followHost = transport.followHost.load();
    state.followTimeline = transport.followTimeline.load();
    state.timelineStartSeconds = transport.timelineStartSeconds.load();
    return state;
}

void ReelboxEngine::applyRestoredPlaylist(const PlaylistState& state,
                                          std::vector<PlaylistEntry::FileInfo> infos)
{
    // Files a scan is still adding belonged to the list being replaced.
    if (folderScan != nullptr)
        folderScan->discard();

    // Rows not read yet are shown with what the project says of them, unchecked, and keep their
    // place for fillRestoredRows.
    std::vector<std::unique_ptr<PlaylistEntry>> fresh;
    fresh.reserve(state.entries.size());
    // One slot per row, 0 for rows checked at once; fillRestoredRows looks rows up by these ids.
    uncheckedRestoredIds.assign(state.entries.size(), 0);
    for (size_t i = 0; i < state.entries.size(); ++i)
    {
        // Rows past the infos read so far get an unchecked info built from the path alone.
        const auto info = i < infos.size() ? infos[i] : PlaylistEntry::uncheckedInfo(state.entries[i].path);
        fresh.push_back(std::make_unique<PlaylistEntry>(info, settingsStore.get(), state.entries[i].points));
        fresh.back()->setStopMark(state.entries[i].stopMark);
        if (!info.checked)
            uncheckedRestoredIds[i] = fresh.back()->getEntryId();
    }
    // The whole list and the current index go in one replace.
    playlist.replace(std::move(fresh), state.current);
    transport.stopped = true;
}

void ReelboxEngine::fillRestoredRows(size_t firstRow, std::vector<PlaylistEntry::FileInfo> infos)
{
    // The rows may have moved or gone meanwhile (the user removed some): found by their entries.
    std::unordered_map<juce::uint64, PlaylistEntry*> unchecked;
    // Only unchecked entries can still be filled, so the map holds those alone.
    for (int i = 0; i < playlist.size(); ++i)
        if (auto* entry = playlist.get(i); !entry->isChecked())
            unchecked.emplace(entry->getEntryId(), entry);

    std::vector<std::pair<PlaylistEntry*, std::unique_ptr<PlaylistEntry>>> swaps;
    // infos[i] belongs to row firstRow + i; rows past the recorded ids are ignored.
    for (size_t i = 0; i < infos.size() && firstRow + i < uncheckedRestoredIds.size(); ++i)
    {
        const auto found = unchecked.find(uncheckedRestoredIds[firstRow + i]);
        // A row removed since, or already swapped, is skipped.
        if (found == unchecked.end())
            continue;
        auto* old = found->second;
        // Stored first, so that the checked entry reads what was edited on the unchecked one.
        old->storeSettings();
        auto checked = std::make_unique<PlaylistEntry>(infos[i], settingsStore.get(), old->getPoints());
        checked->setStopMark(old->hasStopMark());
        swaps.emplace_back(old, std::move(checked));
    }
    // Every swap goes in a single call.
    playlist.swapEntries(std::move(swaps));
}
