#pragma once

#include "common/ReaderEpoch.h"
#include "engine/PlaylistEntry.h"
#include "engine/PlaylistSnapshot.h"
#include "engine/PlaylistState.h"
#include "engine/PreviewState.h"
#include "engine/TransportState.h"
#include "media/SettingsStore.h"
#include "streaming/TrackStreamer.h"

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

// The playlist: its entries, which one is current, and how the other threads see it.
//
// The list is read-copy-update. The message thread owns `entries` and is the only thread that adds,
// removes or deletes entries. After every change it publishes a new immutable PlaylistSnapshot with
// one atomic pointer swap; the audio thread and the track loader read whichever snapshot they
// loaded, without a lock. A replaced snapshot and a removed entry are retired and deleted on the
// message thread once both readers have left the pass in which they could have seen them (the
// audio epoch, the loader's epoch). A removed entry writes its points into the settings store at
// once, so the store never waits for that.
//
// A removal that moves the current entry's index changes the index and the snapshot together inside
// a version window (`version` odd); the audio thread only trusts an index read outside such a
// window (read()), and otherwise keeps playing what it played.
//
// A third reader, captureEntries(), copies the published list's paths and points for the state
// chunk on whatever thread the host asks for it; it holds its own epoch while it does.
//
// Threads: every function is for the message thread, except read() (audio thread),
// gatherWantedTracks (loader thread) and captureEntries() (any thread but the audio thread).
class Playlist : public TrackStreamer::Planner
{
public:
    Playlist(juce::AudioFormatManager& formats, SettingsStore& store, TransportState& transport,
             const PreviewState& preview, ReaderEpoch& audioEpoch, TrackStreamer& streamer);
    // Neither the audio thread nor the loader may run any more. Entries still in the list store
    // their points as they go; call clear() first to store them while the store can still be saved.
    ~Playlist() override;

    // Appends the file when its name has the pattern of a supported format.
    void addFile(const juce::File& file);
    // Writes the paths and stop marks as a playlist file (an M3U8 list keeps only the paths);
    // returns whether the write succeeded.
    bool save(const juce::File& file) const;
    void append(std::unique_ptr<PlaylistEntry> entry);
    // Every entry leaves (storing its points) and the new ones take their place, with `current` as
    // the current index (-1: the first entry once playback starts), in one publish: no reader ever
    // sees a mix of the two lists or an empty list between them.
    void replace(std::vector<std::unique_ptr<PlaylistEntry>> fresh, int current);
    void remove(int index);
    // Each pair's entry takes the place of the first, where the first is still in the list (the
    // others' new entries are dropped), in one publish; the index stays. The entries that leave
    // store their points first. For rows that a restore fills in as it checks their files.
    void swapEntries(std::vector<std::pair<PlaylistEntry*, std::unique_ptr<PlaylistEntry>>> swaps);
    // Every entry stores its points and leaves.
    void clear();
    void select(int index);
    // The stop mark of row `index` (see PlaylistEntry::hasStopMark); an index outside the list does
    // nothing. The mark is the entry's own atomic: nothing is published, and the audio thread sees
    // it at its next look. toggleStopMark returns the new mark (false for no row).
    void setStopMark(int index, bool marked);
    bool toggleStopMark(int index);

    int size() const { return entries.size(); }
    // How many times replace() has run, or swapEntries() swapped the current row: a view holding
    // entries by index must then read them again.
    juce::uint32 getNumReplacements() const { return numReplacements; }
    // How many times swapEntries() swapped rows: a view showing them must draw them again.
    juce::uint32 getNumRowSwaps() const { return numRowSwaps; }
    PlaylistEntry* get(int index) const { return entries[index]; }
    // -1 when no track is current: none yet, or the index points past the list (see
    // TrackSelection::currentOf).
    int getCurrentIndex() const;

    // Repositions an entry's play position; the loader keeps the stream alive meanwhile.
    void setEntryPosition(PlaylistEntry* entry, float seconds);

    // Deletes the snapshots and entries that no reader can reach any more. Runs after every change
    // and on the processor's timer.
    void collectRetired();

    // Any thread but the audio thread: the published entries' paths, points and stop marks, and the
    // current index as the playlist reports it (-1 for an empty list).
    void captureEntries(std::vector<PlaylistState::Entry>& entriesOut, int& currentOut) const;

    // Audio thread: the published list and the current index. False while the message thread is
    // moving the index with the list: the index may then not belong to the snapshot.
    bool read(const PlaylistSnapshot*& snapshot, int& index) const noexcept;

private:
    // Deleted once neither the audio thread nor the loader can reach it.
    struct Retired
    {
        std::unique_ptr<PlaylistEntry> entry;
        std::unique_ptr<PlaylistSnapshot> snapshot;
        std::uint64_t audioStamp;
        std::uint64_t loaderStamp;
        std::uint64_t captureStamp;
    };

    // Keeps `version` odd while the message thread moves the current index together with the list.
    class Edit
    {
    public:
        explicit Edit(std::atomic<juce::uint32>& versionToBump);
        ~Edit();

    private:
        std::atomic<juce::uint32>& version;
    };

    void gatherWantedTracks(std::vector<TrackStreamer::WantedTrack>& wanted) override;
    void wantPreview(const PlaylistSnapshot& snapshot, std::vector<TrackStreamer::WantedTrack>& wanted);
    void publish();
    void retire(std::unique_ptr<PlaylistEntry> entry, std::unique_ptr<PlaylistSnapshot> snapshot);

    juce::AudioFormatManager& formats;
    SettingsStore& store;
    TransportState& transport;
    const PreviewState& preview;
    ReaderEpoch& audioEpoch;
    TrackStreamer& streamer;

    // Message thread only; readers use the published snapshot.
    juce::OwnedArray<PlaylistEntry> entries;
    std::deque<Retired> retired;
    juce::uint32 numReplacements = 0;
    juce::uint32 numRowSwaps = 0;

    // Written by the message thread, read by the audio thread and the loader.
    std::atomic<PlaylistSnapshot*> published{nullptr};
    std::atomic<juce::uint32> version{0};

    // captureEntries() callers take turns (a ReaderEpoch has one reader at a time); the audio
    // thread never takes this lock.
    mutable std::mutex captureLock;
    mutable ReaderEpoch captureEpoch;
};
