#include "engine/Playlist.h"

#include "common/ThreadRole.h"
#include "engine/TrackSelection.h"
#include "media/PlaylistFile.h"

#include <thread>

Playlist::Playlist(juce::AudioFormatManager& formatsToUse, SettingsStore& storeToUse,
                   TransportState& transportToUse, const PreviewState& previewToUse,
                   ReaderEpoch& audioEpochToUse, TrackStreamer& streamerToUse)
    : formats(formatsToUse)
    , store(storeToUse)
    , transport(transportToUse)
    , preview(previewToUse)
    , audioEpoch(audioEpochToUse)
    , streamer(streamerToUse)
    , published(new PlaylistSnapshot())
{
}

Playlist::~Playlist()
{
    // The owner has cleared the list (storing every entry's points) while the loader still ran;
    // the loader may be gone now, so nothing here wakes it.
    entries.clear();
    retired.clear();
    delete published.exchange(nullptr);
}

Playlist::Edit::Edit(std::atomic<juce::uint32>& versionToBump)
    : version(versionToBump)
{
    version.fetch_add(1);
}

Playlist::Edit::~Edit()
{
    version.fetch_add(1);
}

void Playlist::addFile(const juce::File& file)
{
    REELBOX_ASSERT_THREAD(ThreadRole::message);
    juce::WildcardFileFilter filter(formats.getWildcardForAllFormats(), {}, "Audio");
    if (filter.isFileSuitable(file))
        append(std::make_unique<PlaylistEntry>(PlaylistEntry::readFileInfo(file.getFullPathName(), formats),
                                               &store));
}

bool Playlist::save(const juce::File& file) const
{
    std::vector<PlaylistFile::Item> items;
    items.reserve((size_t)entries.size());
    for (const auto* entry : entries)
        items.push_back({entry->getPath(), entry->hasStopMark()});
    return PlaylistFile::saveItems(file, items);
}

void Playlist::append(std::unique_ptr<PlaylistEntry> entry)
{
    REELBOX_ASSERT_THREAD(ThreadRole::message);
    // Appending moves no index, so the current index stays valid with either list.
    entries.add(entry.release());
    publish();
}

void Playlist::replace(std::vector<std::unique_ptr<PlaylistEntry>> fresh, int current)
{
    REELBOX_ASSERT_THREAD(ThreadRole::message);
    for (int i = entries.size(); --i >= 0;)
    {
        entries[i]->storeSettings();
        entries[i]->detachSource();
    }

    juce::OwnedArray<PlaylistEntry> removed;
    removed.swapWith(entries);
    for (auto& entry : fresh)
        entries.add(entry.release());
    ++numReplacements;
    {
        // The index belongs to the new list: readers must not pair it with the old one.
        const Edit edit(version);
        publish();
        transport.currentIndex = juce::isPositiveAndBelow(current, entries.size()) ? current : -1;
        transport.selectionSerial.fetch_add(1);
    }
    for (int i = removed.size(); --i >= 0;)
        retire(std::unique_ptr<PlaylistEntry>(removed.removeAndReturn(i)), nullptr);
    streamer.wake();
}

void Playlist::swapEntries(std::vector<std::pair<PlaylistEntry*, std::unique_ptr<PlaylistEntry>>> swaps)
{
    REELBOX_ASSERT_THREAD(ThreadRole::message);
    std::vector<std::unique_ptr<PlaylistEntry>> removed;
    bool currentSwapped = false;
    const auto current = getCurrentIndex();
    for (auto& [old, fresh] : swaps)
    {
        const auto index = entries.indexOf(old);
        if (index < 0)
            continue;
        old->storeSettings();
        old->detachSource();
        removed.emplace_back(entries.removeAndReturn(index));
        entries.insert(index, fresh.release());
        currentSwapped = currentSwapped || index == current;
    }
    if (removed.empty())
        return;
    ++numRowSwaps;
    if (currentSwapped)
        ++numReplacements;
    publish();
    // The current row is another entry now: the player lets go of the one it had.
    if (currentSwapped)
        transport.selectionSerial.fetch_add(1);
    for (auto& entry : removed)
        retire(std::move(entry), nullptr);
}

void Playlist::remove(int index)
{
    REELBOX_ASSERT_THREAD(ThreadRole::message);
    const auto n = entries.size();
    if (!juce::isPositiveAndBelow(index, n))
    {
        // Nothing is removed; without a current track (none yet, or an index past the list) a
        // removal of "no row" still moves on, so that the first entry becomes current.
        if (index < 0 && getCurrentIndex() < 0)
            select(0);
        return;
    }

    std::unique_ptr<PlaylistEntry> removed;
    {
        const Edit edit(version);
        removed.reset(entries.removeAndReturn(index));
        removed->storeSettings();
        removed->detachSource();
        publish();

        // The audio thread may move the index at the same time (end of track, MIDI): retry on its
        // value so that neither change is lost.
        for (auto current = transport.currentIndex.load();;)
        {
            auto next = current;
            if (index == current && index == n - 1)
                next = n - 2 >= 0 ? n - 2 : index; // the new last entry becomes current
            else if (index < current)
                next = current - 1; // the playing track stays current
            // Removing the current entry makes the one that followed it current (same index).

            if (transport.currentIndex.compare_exchange_strong(current, next))
            {
                if (index == current)
                    transport.selectionSerial.fetch_add(1);
                break;
            }
        }
    }
    retire(std::move(removed), nullptr);
}

void Playlist::clear()
{
    REELBOX_ASSERT_THREAD(ThreadRole::message);
    // Last entry first, as each one stores its points.
    for (int i = entries.size(); --i >= 0;)
    {
        entries[i]->storeSettings();
        entries[i]->detachSource();
    }

    juce::OwnedArray<PlaylistEntry> removed;
    removed.swapWith(entries);
    publish();
    for (int i = removed.size(); --i >= 0;)
        retire(std::unique_ptr<PlaylistEntry>(removed.removeAndReturn(i)), nullptr);
}

void Playlist::select(int index)
{
    REELBOX_ASSERT_THREAD(ThreadRole::message);
    const auto current = transport.currentIndex.load();
    const auto selection = TrackSelection::resolve(index, current, entries.size());
    if (selection.outcome == TrackSelection::Outcome::stop)
        transport.stopped = true;
    if (selection.outcome != TrackSelection::Outcome::select)
        return;

    // Closes the current entry's source: the audio thread sees the new serial and lets go of it.
    if (auto* entry = get(TrackSelection::currentOf(current, entries.size())))
        entry->detachSource();
    transport.currentIndex = selection.index;
    transport.selectionSerial.fetch_add(1);
    streamer.wake();
}

void Playlist::setStopMark(int index, bool marked)
{
    REELBOX_ASSERT_THREAD(ThreadRole::message);
    if (auto* entry = get(index))
        entry->setStopMark(marked);
}

bool Playlist::toggleStopMark(int index)
{
    REELBOX_ASSERT_THREAD(ThreadRole::message);
    auto* entry = get(index);
    return entry != nullptr && entry->toggleStopMark();
}

int Playlist::getCurrentIndex() const
{
    return TrackSelection::currentOf(transport.currentIndex.load(), entries.size());
}

void Playlist::setEntryPosition(PlaylistEntry* entry, float seconds)
{
    if (entry == nullptr)
        return;
    {
        // The loader waits for us before it deletes the stream we may be writing to.
        const ReaderEpoch::Scope writing(streamer.getPositionWriterEpoch());
        entry->setPosition(seconds);
    }
    streamer.wake();
}

void Playlist::publish()
{
    auto fresh = std::make_unique<PlaylistSnapshot>(entries);
    std::unique_ptr<PlaylistSnapshot> replaced(published.exchange(fresh.release()));
    retire(nullptr, std::move(replaced));
    streamer.wake();
}

void Playlist::retire(std::unique_ptr<PlaylistEntry> entry, std::unique_ptr<PlaylistSnapshot> snapshot)
{
    // Stamped after the object was unpublished (a snapshot swapped out, an entry taken out of the
    // snapshot that replaced it).
    retired.push_back({std::move(entry), std::move(snapshot), audioEpoch.stamp(),
                       streamer.getLoaderEpoch().stamp(), captureEpoch.stamp()});
    collectRetired();
}

void Playlist::collectRetired()
{
    REELBOX_ASSERT_THREAD(ThreadRole::message);
    // Stamps only grow, so once one item must wait, so must every later one.
    while (!retired.empty() && audioEpoch.hasPassed(retired.front().audioStamp) &&
           streamer.getLoaderEpoch().hasPassed(retired.front().loaderStamp) &&
           captureEpoch.hasPassed(retired.front().captureStamp))
        retired.pop_front();
}

void Playlist::captureEntries(std::vector<PlaylistState::Entry>& entriesOut, int& currentOut) const
{
    entriesOut.clear();
    const std::lock_guard<std::mutex> turn(captureLock);
    const ReaderEpoch::Scope inside(captureEpoch);

    // Outside an edit window the index belongs to the snapshot; such windows last a few
    // instructions, so a handful of tries finds one, and the index is kept inside the list anyway.
    const PlaylistSnapshot* snapshot = nullptr;
    int index = -1;
    for (int attempt = 0; attempt < 1000 && !read(snapshot, index); ++attempt)
        std::this_thread::yield();

    entriesOut.reserve((size_t)snapshot->size());
    for (int i = 0; i < snapshot->size(); ++i)
    {
        const auto* entry = snapshot->get(i);
        // The chunk carries no fades (data.xml keeps them).
        auto points = entry->getPoints();
        points.fadeIn = 0.0f;
        points.fadeOut = 0.0f;
        entriesOut.push_back({entry->getPath(), points, entry->hasStopMark()});
    }
    currentOut = snapshot->size() == 0 ? -1 : juce::jlimit(-1, snapshot->size() - 1, index);
}

bool Playlist::read(const PlaylistSnapshot*& snapshot, int& index) const noexcept
{
    const auto before = version.load();
    snapshot = published.load();
    index = transport.currentIndex.load();
    return (before & 1u) == 0 && version.load() == before;
}

// The loader's plan: the current entry with landing pads at its cue, at point A while a loop is
// set, at the file's start (loop restart) and at its hot cues; the next entry with one at its cue
// (auto-advance and NextTrack; after the last entry the engine restarts the last one at its cue, which is
// already a pad); the previous entry with one at its cue (PreviousTrack). A neighbour with a loop also gets
// one at its point A: a cue beyond point B makes the engine jump there in its first block.
void Playlist::gatherWantedTracks(std::vector<TrackStreamer::WantedTrack>& wanted)
{
    REELBOX_ASSERT_THREAD(ThreadRole::loader);
    const auto* snapshot = published.load();
    if (snapshot == nullptr || snapshot->size() == 0)
        return;
    // Without a current track the engine makes the first one current.
    const auto index =
        juce::jmax(0, TrackSelection::currentOf(transport.currentIndex.load(), snapshot->size()));

    auto want = [&wanted](const PlaylistEntry& entry, bool isCurrent)
    {
        TrackStreamer::WantedTrack track;
        track.entryId = entry.getEntryId();
        track.path = entry.getPath();
        track.addPad(entry.getCue());
        // Where the user cued it up before it started: it starts there.
        if (entry.hasChosenStart())
            track.addPad(entry.getPosition());
        if (entry.getLoopEnd() > 0.0f)
            track.addPad(entry.getLoopStart());
        if (isCurrent)
        {
            track.addPad(0.0f);
            // A hot cue is a jump a user makes at any moment: exact and at once in real time too.
            for (int n = 1; n <= PlaylistEntry::numHotCues; ++n)
                if (entry.hasHotCue(n))
                    track.addPad(entry.getHotCue(n));
        }
        wanted.push_back(track);
    };

    if (auto* current = snapshot->get(index))
        want(*current, true);
    for (const auto neighbour : {index + 1, index - 1})
        if (auto* entry = snapshot->get(neighbour))
            want(*entry, false);
    wantPreview(*snapshot, wanted);
}

// The preview's own stream of the previewed entry, with a pad where it starts or was moved to; and,
// while a host gives the plug-in a preview output, the selected row's, so that PREVIEW sounds at
// once. After the main output's tracks: they come first.
void Playlist::wantPreview(const PlaylistSnapshot& snapshot, std::vector<TrackStreamer::WantedTrack>& wanted)
{
    const auto previewed = preview.playing.load() ? preview.entryId.load() : juce::uint64{0};
    const auto selected = preview.outputConnected.load() ? preview.selectedEntryId.load() : juce::uint64{0};
    for (int i = 0; i < snapshot.size(); ++i)
    {
        const auto& entry = *snapshot.get(i);
        const auto id = entry.getEntryId();
        if (id != previewed && id != selected)
            continue;
        TrackStreamer::WantedTrack track;
        track.entryId = PreviewState::streamIdOf(id);
        track.path = entry.getPath();
        track.addPad(id == previewed ? preview.startSeconds.load()
                                     : preview.resumeSecondsFor(id, entry.getCue(), entry.getLength()));
        wanted.push_back(track);
    }
}
