#pragma once

#include "common/ReaderEpoch.h"
#include "streaming/DecodePlan.h"
#include "streaming/ExactDecoder.h"
#include "streaming/FailedOpens.h"
#include "streaming/LoaderPolicy.h"
#include "streaming/LoaderWakeRule.h"
#include "streaming/StreamStore.h"
#include "streaming/WakeSignal.h"
#include "streaming/WantedTrack.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

// The streaming layer: one background thread, the track loader, that owns all file access for
// playback. It opens the tracks its owner wants ready, decodes them into blocks ahead of the play
// position, keeps "landing pads" decoded at the places the engine can jump to, and frees what is no
// longer needed, so that the audio thread of a real-time run only ever reads memory. What it keeps
// is decided by LoaderPolicy; this class is the thread that carries the decisions out.
//
// What to keep ready. On every pass the loader asks its Planner (the playlist) for the wanted
// tracks, each with the positions the engine may jump to on it (see
// Playlist::gatherWantedTracks: the current entry's cue, point A and file start, the neighbours'
// cues). For each it keeps an open stream at the host's rate; streams that are neither wanted nor
// named by a role (StreamRole) are closed.
//
// When it runs (the one wake-up rule). A pass that did work is followed by another at once. After
// a pass that found nothing to do the loader sleeps until something needs it:
//  - the message thread changed what is wanted, or asked for a move (wake());
//  - the audio thread sees that the last plan no longer covers it (LoaderWakeRule: a role names
//    another stream, a position moved a quarter of the read-ahead, the host's format changed), or
//    a block played with audio missing;
//  - something falls due at a known time: a failed open may be tried again (FailedOpens::retryMs),
//    or what it retired can be freed once the audio thread has passed it (a short timer while
//    anything is held).
// Nothing else wakes it: a paused player or an empty list costs no wake-ups at all.
//
// Threads and ownership
//  - The loader thread runs passes; it holds the store's mutex while it touches the registry or
//    decodes one block, never while it asks the planner or opens a file.
//  - The audio thread of a real-time run never takes the mutex: it looks streams up in the
//    registry and reads their blocks (atomic pointers), names the streams it uses in their roles
//    (setRole), and publishes the host's format. Streams and blocks it may be reading are freed
//    or reused only after its grace period (the owner's audio ReaderEpoch).
//  - A non-real-time run (bounce, renderer, a processor no host has prepared) goes through the
//    ExactDecoder instead, on its own thread, so its output is exact.
//  - The message thread only writes requested positions into streams, inside the position-writer
//    epoch, which the loader also waits out before deleting a stream.
class TrackStreamer
{
public:
    using WantedTrack = ::WantedTrack;
    static constexpr int maxStreams = StreamRegistry::maxStreams;
    // A role's position moves this much of the read-ahead before the audio thread wakes the loader.
    static constexpr double wakeAfterReadAheadPart = 0.25;

    class Planner
    {
    public:
        virtual ~Planner() = default;
        // Loader thread, inside the loader epoch: the tracks to keep ready, most important first.
        virtual void gatherWantedTracks(std::vector<WantedTrack>& wanted) = 0;
    };

    TrackStreamer(juce::AudioFormatManager& formats, ReaderEpoch& audioEpoch, Planner& planner);
    // Stops the loader and deletes every stream and block. The audio thread must be idle.
    ~TrackStreamer();

    TrackStreamer(const TrackStreamer&) = delete;
    TrackStreamer& operator=(const TrackStreamer&) = delete;

    void startLoading();
    // Joins the loader; one counting a long compressed file's frames stops within a few thousand
    // of them.
    void stopLoading();

    //==============================================================================================
    // Audio thread, real-time safe (no lock, no allocation, no file access).
    TrackStream* find(juce::uint64 entryId, float outputSampleRate, ResamplingQuality quality) const noexcept
    {
        return store.registry.find(entryId, outputSampleRate, quality);
    }
    // Names the stream a role uses (null: none). The loader keeps a named stream and reads ahead on
    // it. Name a stream before checking that it is still registered (find), and name the stream
    // that a voice hands over in its new role before the old name is cleared.
    void setRole(StreamRole role, TrackStream* stream) noexcept { store.registry.setRole(role, stream); }
    // The host's rate, block size and the resampling quality as the audio thread sees them at the
    // start of a block; wakes the loader when its plan no longer covers the roles (LoaderWakeRule).
    void publishHostFormat(float sampleRate, int blockSize, ResamplingQuality quality) noexcept;
    // Counts input frames that a real-time block found missing, and wakes the loader.
    void noteMissingFrames(int frames) noexcept;
    // Whether the loader's last attempt to open this entry's file failed (it retries every
    // FailedOpens::retryMs while the entry is wanted).
    bool hasFailedToOpen(juce::uint64 entryId) const noexcept { return failedOpens.hasFailed(entryId); }

    //==============================================================================================
    // Non-real-time play: may wait for the loader, open files, allocate and free.
    ExactDecoder& getExactDecoder() noexcept { return exact; }

    //==============================================================================================
    // Any thread.
    ReaderEpoch& getLoaderEpoch() noexcept { return loaderEpoch; }
    ReaderEpoch& getPositionWriterEpoch() noexcept { return store.positionWriterEpoch; }
    // Something changed that the loader should look at now.
    void wake() noexcept { wakeSignal.signal(); }
    // Tests and benchmarks: waits until a pass that started after this call found nothing to do.
    bool waitUntilSettled(int timeoutMs);
    // Tests: the loader sleeps after a pass that found nothing to do, and nothing has woken it since.
    bool isIdle() const noexcept
    {
        return !wakeSignal.isPending() && lastIdlePass.load() == passesStarted.load();
    }

    struct Statistics
    {
        int openStreams = 0;
        int residentBlocks = 0;
        // Decoded blocks' memory held for reuse (see BlockPool), not holding audio of any stream.
        int spareBlocks = 0;
        juce::int64 blocksDecoded = 0;
        juce::int64 missingFrames = 0;
        // Passes the loader has begun, idle or not: each is one wake-up or one more round of work.
        juce::int64 passes = 0;
    };
    Statistics getStatistics();

private:
    void run();
    // One look at what is wanted and what is there; returns whether it did any work.
    bool runPass();
    bool openMissingStreams(float hostRate, int blockSize, ResamplingQuality quality);
    // How long the loader may sleep after an idle pass (negative: until woken).
    int msUntilDue();
    // Loader thread: what the pass planned for, for the audio thread's wake rule.
    void publishPlannedView(float hostRate, int blockSize, ResamplingQuality quality) noexcept;
    LoaderWakeRule::View plannedView() const noexcept;

    // mutex held:
    void retireUnwantedLocked(float hostRate, ResamplingQuality quality);
    // Makes the runs that the wanted and named streams lack and retires those nobody needs.
    void arrangeRunsLocked();
    const WantedTrack* wantedTrackFor(const TrackStream& stream) const noexcept;
    void evictUnneededLocked();
    void reclaimLocked();

    juce::AudioFormatManager& formats;
    Planner& planner;
    ReaderEpoch loaderEpoch;
    StreamStore store;
    ExactDecoder exact{formats, store};
    const LoaderPolicy policy;

    // Published by the audio thread.
    std::atomic<float> hostSampleRate{0.0f};
    std::atomic<int> hostBlockSize{0};
    std::atomic<ResamplingQuality> hostQuality{ResamplingQuality::standard};
    std::atomic<juce::int64> missingFrames{0};

    // Written by the loader after each pass, read by the audio thread (LoaderWakeRule).
    std::atomic<float> plannedRate{0.0f};
    std::atomic<int> plannedBlockSize{0};
    std::atomic<ResamplingQuality> plannedQuality{ResamplingQuality::standard};
    std::array<std::atomic<const TrackStream*>, numStreamRoles> plannedStreams{};
    std::array<std::atomic<juce::int64>, numStreamRoles> plannedPositions{};

    // Loader thread only (failedOpens.hasFailed: any thread).
    std::vector<WantedTrack> wanted;
    DecodePlan plan; // store.mutex held
    FailedOpens failedOpens;

    std::atomic<juce::uint64> passesStarted{0};
    std::atomic<juce::uint64> lastIdlePass{0};

    // Joined on stop (a sanitizer then sees everything the thread did as done).
    std::thread thread;
    std::atomic<bool> exitRequested{false};
    WakeSignal wakeSignal;
};
