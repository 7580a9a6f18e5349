#pragma once

#include "common/StopCheck.h"
#include "media/FileMarker.h"
#include "media/OptionalPoint.h"
#include "media/SettingsStore.h"
#include "streaming/TrackStream.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

// One track of the playlist: the file, its tags, its length and rate, its cue and loop points
// (kept in the settings store) and, while it is being played, its source.
//
// Threads: created and deleted on the message thread; in a processor, deleted only after the audio
// thread and the track loader can no longer reach it (see Playlist). The points and
// `position` are atomics because the editor writes them while the audio thread and the loader read
// them. The source is a TrackStream owned by the engine's TrackStreamer and attached here by
// the audio thread while it plays it.
class PlaylistEntry
{
public:
    // What an entry reads from its file when it is created. Gathering it is file I/O only, so a
    // background scan does it on its own thread and creates the entry on the message thread.
    struct FileInfo
    {
        juce::String path;
        juce::String title;
        juce::String artist;
        float length = 0.0f;
        float sampleRate = 0.0f;
        // The file's frames, as its stream counts them (0: not known).
        juce::int64 frames = 0;
        // The file's size and modification time, the key of its cached loudness.
        juce::int64 fileSize = -1;
        juce::int64 modifiedMs = 0;
        bool readable = false; // false: no reader could open the file; nothing else was read
        // false: the file was not looked at yet (a restored row shown before its check); nothing
        // but the path is known.
        bool checked = true;
        // The markers the file carries (WAV cue points, AIFF markers), sorted, within its length.
        FileMarkers markers;
    };

    // Any thread: the format manager is only read.
    static FileInfo readFileInfo(const juce::String& path, juce::AudioFormatManager& formatManager);
    // The same, for a thread that may be told to stop while it decodes a long compressed file to
    // count its frames: nothing when `shouldStop` said stop before the file could be read, since
    // then nothing is known about it (not even that it is unreadable).
    static std::optional<FileInfo> readFileInfoUnlessStopped(const juce::String& path,
                                                             juce::AudioFormatManager& formatManager,
                                                             const StopCheck& shouldStop);

    // Message thread: the one way to make an entry, from information read earlier. The settings
    // store's record for the file gives its points (fades included) and its cached loudness. Where
    // the store has no points for it, the points `carried` with the file (by a restored project)
    // are used and written into the store; with none carried, the entry starts at zero and the store
    // learns the file. An entry whose file is missing or unreadable keeps its path; with carried
    // points it keeps those too, so that it is saved back as it came and plays with them once the
    // file is there. Without carried points it loads nothing, so that its zeros never overwrite what
    // an earlier run stored for the file.
    explicit PlaylistEntry(const FileInfo& info, SettingsStore* store,
                           const std::optional<SettingsStore::Points>& carried = std::nullopt);
    // Stores the points (unless they were never loaded and never set, or were stored already).
    ~PlaylistEntry();

    juce::String getPath() const { return path; }
    juce::String getTitle() const { return title; }
    juce::String getArtist() const { return artist; }
    float getLength() const { return length; }
    float getSampleRate() const { return sampleRate; }
    // The file's frames (0 when it could not be read); any thread, immutable.
    juce::int64 getTotalFrames() const { return totalFrames; }
    // False when no reader could open the file when the entry was made (missing, unreadable), and
    // while it is not checked.
    bool isReadable() const { return readable; }
    // False for a restored row shown before its file was looked at: it is replaced by a checked
    // entry once the restore has read the file (see StateRestoreJob).
    bool isChecked() const { return checked; }
    // Message thread: what a restore knows of a row before it looks at the file.
    static FileInfo uncheckedInfo(const juce::String& path);

    float getCue() const { return cue.load(); }
    float getLoopStart() const { return loopStart.load(); }
    float getLoopEnd() const { return loopEnd.load(); }
    // Setting a point counts as a user edit: it will be stored even for a file that was unreadable.
    void setCue(float seconds);
    void setLoopStart(float seconds);
    void setLoopEnd(float seconds);
    // The file's fade-in (from the cue) and fade-out (ending at the track's end), in seconds; 0 = none.
    float getFadeIn() const { return fadeIn.load(); }
    float getFadeOut() const { return fadeOut.load(); }
    void setFadeIn(float seconds);
    void setFadeOut(float seconds);
    // The numbered hot cues, n = 1 ... numHotCues: seconds, or NaN while not set (and for an n
    // outside that range, which setting ignores). A negative or non-finite time clears the cue.
    static constexpr int numHotCues = SettingsStore::Points::numHotCues;
    float getHotCue(int n) const noexcept;
    bool hasHotCue(int n) const noexcept { return OptionalPoint::isSet(getHotCue(n)); }
    void setHotCue(int n, float seconds) noexcept;
    void clearHotCue(int n) noexcept { setHotCue(n, OptionalPoint::unset); }
    // SEGUE (where the next track takes over) and the intro's end: seconds, or NaN while not set; a
    // negative or non-finite time clears them. Kept and stored like the hot cues.
    float getSegue() const noexcept { return segue.load(); }
    float getIntro() const noexcept { return intro.load(); }
    void setSegue(float seconds) noexcept;
    void setIntro(float seconds) noexcept;
    void clearSegue() noexcept { setSegue(OptionalPoint::unset); }
    void clearIntro() noexcept { setIntro(OptionalPoint::unset); }
    // Every point at once, as the settings store keeps them.
    SettingsStore::Points getPoints() const;

    // The file's measured loudness (integrated, LUFS) and true peak (dBTP); NaN until measured.
    // Written by the message thread (from the cache or a finished measurement), read by the audio
    // thread when the track starts.
    float getLoudness() const { return loudness.load(); }
    float getTruePeak() const { return truePeak.load(); }
    bool isLoudnessMeasured() const { return !std::isnan(loudness.load()); }
    void setLoudness(float integratedLufs, float truePeakDb);
    // The stop mark ("stop after this track"): when the entry ends, playback stops instead of going
    // on to the next one. It belongs to this place in this playlist, not to the file, so it travels
    // with the playlist file and the project, never through the settings store. Set by the message
    // thread (the editor, a load, a restore) and toggled by the playing thread (MIDI); read by the
    // playing thread at the track's end and by the editor. Lock-free: one atomic flag.
    bool hasStopMark() const noexcept { return stopMark.load(); }
    void setStopMark(bool marked) noexcept { stopMark.store(marked); }
    // Flips the mark in one step, so that a toggle racing another toggle or a set loses neither;
    // returns the new value.
    bool toggleStopMark() noexcept;

    // The file's own markers, as read with the entry's FileInfo. Fixed when the entry is made, so
    // any thread may read them without a lock; only the editor does (the audio thread has no use
    // for them).
    const FileMarkers& getFileMarkers() const { return fileMarkers; }

    // The size and modification time the file had when the entry was made.
    juce::int64 getFileSize() const { return fileSize; }
    juce::int64 getModifiedMs() const { return modifiedMs; }

    juce::String getSettingsKey() const;
    // Message thread: writes the points into the settings store now (when the entry leaves the
    // playlist); the destructor then writes nothing.
    void storeSettings();

    // When the points were last edited (milliseconds since 1970; 0 where unknown), as the store or
    // the project gave them and as noteEdits stamps them. Any thread.
    juce::int64 getEditedMs() const noexcept { return editedMs.load(); }
    // Message thread: whether the points changed since the last call (or since the entry was made).
    // A change is an edit made at `nowMs`: the points take that edit time and wait for
    // storeEditedPoints. The setters only write atomics (the playing thread sets points too), so
    // edits are found here, by comparing.
    bool noteEdits(juce::int64 nowMs);
    // Message thread: writes the points that noteEdits found edited into the settings store, with
    // their edit time (nothing when it found none since the last call).
    void storeEditedPoints();

    // Tells this entry's streams apart from every other entry's, even after it is deleted.
    juce::uint64 getEntryId() const { return entryId; }

    // The source being played, or null. Meant for the thread that plays it, and for tests and
    // tools between blocks: other threads read positions through getPosition().
    TrackStream* getSource() const { return source.load(); }

    // The thread that plays the stream: attaches it as this entry's source (publishing its
    // position), or detaches it when it is still the one attached.
    void attachSource(TrackStream& stream);
    void detachSource(const TrackStream* stream);
    // Message thread: the source is closed for the selection (the engine lets go of it).
    void detachSource();

    // Any thread: the play position in seconds. While a source is attached it is the position the
    // player last published, so readers never touch the source itself.
    float getPosition() const;
    // Moves the play position; with a source, asks the player to move there at its next block. In a
    // processor, call it through ReelboxProcessor::setEntryPosition, which keeps the source alive.
    void setPosition(float seconds);
    void jumpToCue();
    // The playing thread, after a block: publishes the stream's read position for getPosition(),
    // and how many of the file's samples were not numbers.
    void publishPosition(const TrackStream& stream);
    // Any thread: the most samples that one of the entry's streams decoded as silence because they
    // were not numbers (NaN, infinity); 0 for a file without any, or one not played yet.
    juce::int64 getNonFiniteSamples() const { return nonFiniteSamples.load(); }
    // The playing thread, when it starts the entry: where it starts, in seconds. That is the position
    // the user moved it to while it was not playing (a drag, a marker, CUE, a hot cue: an operator
    // cues a track up before it goes on air), once; else its cue. The position becomes that start.
    float takeStartPosition() noexcept;
    // Whether the user moved the position since the entry last started (see takeStartPosition).
    bool hasChosenStart() const noexcept { return startChosen.load(); }

private:
    std::atomic<float> cue{0.0f};
    std::atomic<float> loopStart{0.0f};
    std::atomic<float> loopEnd{0.0f};
    std::atomic<float> fadeIn{0.0f};
    std::atomic<float> fadeOut{0.0f};
    // Written by the message thread (editor, restore) and by the playing thread (MIDI sets the
    // segue and the intro at the play position); read by any thread. NaN while not set.
    std::array<std::atomic<float>, numHotCues> hotCues;
    std::atomic<float> segue{OptionalPoint::unset};
    std::atomic<float> intro{OptionalPoint::unset};
    static_assert(std::atomic<float>::is_always_lock_free, "the audio thread sets points");
    std::atomic<float> loudness{std::numeric_limits<float>::quiet_NaN()};
    std::atomic<float> truePeak{std::numeric_limits<float>::quiet_NaN()};
    // See hasStopMark: the message thread and the playing thread write it, both read it.
    std::atomic<bool> stopMark{false};
    static_assert(std::atomic<bool>::is_always_lock_free, "the audio thread toggles the stop mark");
    // Written by the playing thread (attach/detach) and by the message thread (detach).
    std::atomic<TrackStream*> source{nullptr};
    SettingsStore* settingsStore;
    float length = 0.0f;
    float sampleRate = 0.0f;
    juce::int64 totalFrames = 0;
    juce::int64 fileSize = -1;
    juce::int64 modifiedMs = 0;
    bool readable = false;
    bool checked = true;
    // The play position while no source is open (reset to the cue at every opening).
    std::atomic<float> position{0.0f};
    // Set by setPosition while no source is open, taken by the playing thread when it starts.
    std::atomic<bool> startChosen{false};
    // The source's read position in seconds, published after every block and every move.
    std::atomic<float> playedPosition{0.0f};
    // Written by the playing thread (publishPosition), read by any thread.
    std::atomic<juce::int64> nonFiniteSamples{0};
    const juce::uint64 entryId;
    const juce::String path;
    // See getFileMarkers: written once, by the constructor.
    const FileMarkers fileMarkers;
    juce::String title;
    juce::String artist;
    bool settingsLoaded = false;
    bool settingsStored = false; // message thread
    std::atomic<bool> pointsEdited{false};
    // Written by the message thread (construction, noteEdits), read by any thread (the state chunk).
    std::atomic<juce::int64> editedMs{0};
    // The points as noteEdits last saw them, with their edit time, and whether they wait for
    // storeEditedPoints. Message thread.
    SettingsStore::Points seenPoints;
    bool unsavedEdit = false;
};
