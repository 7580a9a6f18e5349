#pragma once

#include "common/ReaderEpoch.h"
#include "streaming/BlockPool.h"
#include "streaming/DecodePlan.h"
#include "streaming/FailedOpens.h"
#include "streaming/TrackStream.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// The streaming layer: one background thread, the track loader, that owns all file access for
// playback. It opens the tracks its owner wants ready, decodes them into blocks ahead of the play
// position, keeps "landing pads" decoded at the places the engine can jump to, and frees what is no
// longer needed, so that the audio thread of a real-time run only ever reads memory.
//
// What to keep ready. On every pass the loader asks its Planner (the playlist) for the wanted
// tracks, each with the positions the engine may jump to on it (see
// Playlist::gatherWantedTracks: the current entry's cue, point A and file start, the
// neighbours' cues). For each it keeps an open stream at the host's rate with padSeconds decoded
// from every such position. On the stream that is playing it also keeps readAheadSeconds decoded
// after the play position (and keepBehindSeconds before it). Decoding goes in order of urgency: the
// block under the play position (or under a move the editor asked for) first, then the pads, then
// the read-ahead. Blocks outside all of that are evicted; streams that are neither wanted nor
// playing are closed.
//
// Sizes, from bench/StreamingBenchmark. Decoding one block (8192 frames, 64 KiB of stereo float) of
// a 16-bit WAV from the page cache takes 25 to 35 us, and the loader looks for work every 2 ms
// while audio runs, so a jump to a place nobody could foresee (a drag) is silent for about one host
// block; once no audio has run for two seconds it looks every 100 ms, and what the message thread
// changes wakes it. A pad of one second is far more than the loader needs to take over after any
// jump the engine makes by itself; three seconds of read-ahead ride out a disk that is slow or busy
// for that long. At 44.1 kHz a playing track with its pads and its neighbours' pads holds 30 to 55
// blocks (2 to 3.5 MB).
//
// Threads and ownership
//  - The loader thread runs passes; it holds `mutex` while it touches the registry or decodes one
//    block, never while it asks the planner or opens a file.
//  - The audio thread of a real-time run never takes the mutex: it looks streams up in `slots`
//    (atomic pointers) and reads their blocks (atomic pointers). Streams and blocks it may be
//    reading are freed or reused only after its grace period (the owner's audio ReaderEpoch). The
//    stream it plays is named in `playingStream`, which the loader never closes; during a crossfade
//    the stream fading out is named in `outgoingStream`, which it keeps and reads ahead on too.
//  - A non-real-time run (bounce, renderer, a processor no host has prepared) takes the mutex to
//    open a stream at once (openNow), to decode a missing block on the spot (decodeNow) and to close
//    a stream at once (closeNow), so its output is exact.
//  - The message thread only writes requested positions into streams, inside the position-writer
//    epoch, which the loader also waits out before deleting a stream.
class TrackStreamer : public TrackStream::BlockDecoder
{
public:
    static constexpr double readAheadSeconds = 3.0;
    static constexpr double keepBehindSeconds = 0.5;
    static constexpr double padSeconds = 1.0;
    // The block under the play position and this much after it are decoded before any pad.
    static constexpr double urgentSeconds = 0.25;
    static constexpr int maxStreams = 16;
    static constexpr int maxPadsPerTrack = 4;

    struct WantedTrack
    {
        juce::uint64 entryId = 0;
        juce::String path;
        std::array<float, maxPadsPerTrack> padSeconds{};
        int numPads = 0;

        void addPad(float seconds)
        {
            if (numPads < maxPadsPerTrack)
                padSeconds[(size_t)numPads++] = seconds;
        }
    };

    class Planner
    {
    public:
        virtual ~Planner() = default;
        // Loader thread, inside the loader epoch: the tracks to keep ready, most important first.
        virtual void gatherWantedTracks(std::vector<WantedTrack>& wanted) = 0;
    };

    TrackStreamer(juce::AudioFormatManager& formats, ReaderEpoch& audioEpoch, Planner& planner);
    // Stops the loader and deletes every stream and block. The audio thread must be idle.
    ~TrackStreamer() override;

    TrackStreamer(const TrackStreamer&) = delete;
    TrackStreamer& operator=(const TrackStreamer&) = delete;

    void startLoading();
    void stopLoading();

    //==============================================================================================
    // Audio thread, real-time safe (no lock, no allocation, no file access).
    TrackStream* find(juce::uint64 entryId, float outputSampleRate, ResamplingQuality quality) const noexcept;
    // Which stream the engine plays (null: none); the loader keeps it and reads ahead on it.
    void setPlayingStream(TrackStream* stream) noexcept { playingStream.store(stream); }
    // The stream that fades out under the playing one during a crossfade (null: none). The loader
    // never closes it either and reads ahead on it. Named before the next stream is adopted, so
    // that one of the two names always covers it.
    void setOutgoingStream(TrackStream* stream) noexcept { outgoingStream.store(stream); }
    // The host's rate, block size and the resampling quality as the audio thread last saw them;
    // also tells the loader that audio is running.
    void publishHostFormat(float sampleRate, int blockSize, ResamplingQuality quality) noexcept;
    // Counts input frames that a real-time block found missing (for diagnostics).
    void noteMissingFrames(int frames) noexcept;
    // Whether the loader's last attempt to open this entry's file failed (it retries every
    // FailedOpens::retryMs while the entry is wanted).
    bool hasFailedToOpen(juce::uint64 entryId) const noexcept;

    //==============================================================================================
    // Non-real-time play: may wait for the loader, open files, allocate and free.
    // Finds or opens the stream and makes it the playing one; null when the file cannot be read.
    TrackStream* openNow(juce::uint64 entryId, const juce::String& path, float outputSampleRate,
                         int blockSize, ResamplingQuality quality);
    // Drops the stream and deletes it at once.
    void closeNow(TrackStream* stream);
    void decodeNow(TrackStream& stream, int blockIndex) override;
    ResampledRun* startRunNow(TrackStream& stream, juce::int64 anchor) override;
    void produceNow(TrackStream& stream, ResampledRun& run, int blockIndex) override;

    //==============================================================================================
    // Any thread.
    ReaderEpoch& getLoaderEpoch() noexcept { return loaderEpoch; }
    ReaderEpoch& getPositionWriterEpoch() noexcept { return positionWriterEpoch; }
    // Message thread: something changed that the loader should look at now.
    void wake();
    // Tests and benchmarks: waits until a pass that started after this call found nothing to do.
    bool waitUntilSettled(int timeoutMs);

    struct Statistics
    {
        int openStreams = 0;
        int residentBlocks = 0;
        // Decoded blocks' memory held for reuse (see BlockPool), not holding audio of any stream.
        int spareBlocks = 0;
        juce::int64 blocksDecoded = 0;
        juce::int64 missingFrames = 0;
    };
    Statistics getStatistics();

private:
    struct RetiredStream
    {
        TrackStream* stream;
        std::uint64_t audioStamp;
        std::uint64_t positionWriterStamp;
    };

    struct RetiredRun
    {
        ResampledRun* run;
        std::uint64_t audioStamp;
    };

    void run();
    bool threadShouldExit() const noexcept { return exitRequested.load(); }
    // Sleeps until woken or until the time is up.
    void waitForWork(int milliseconds);
    // One look at what is wanted and what is there; returns whether it did any work.
    bool runPass();
    bool openMissingStreams(float hostRate, int blockSize, ResamplingQuality quality);

    // mutex held:
    TrackStream* findLocked(juce::uint64 entryId, float outputSampleRate,
                            ResamplingQuality quality) const noexcept;
    TrackStream* playingStreamLocked() const noexcept;
    TrackStream* outgoingStreamLocked() const noexcept;
    int freeSlotLocked() const noexcept;
    void insertLocked(TrackStream* stream, int slot) noexcept;
    void retireUnwantedLocked(float hostRate, ResamplingQuality quality);
    // Makes the runs that the wanted and playing streams lack and retires those nobody needs.
    void arrangeRunsLocked();
    void arrangeRunsLocked(TrackStream& stream, const WantedTrack* track, bool isPlaying);
    // Takes a run off its stream, unless the player has adopted it, and frees it after the grace.
    void retireRunLocked(TrackStream& stream, ResampledRun* run);
    void collectRangesLocked(float hostRate, ResamplingQuality quality);
    void collectRunRangesLocked(TrackStream& playing);
    const WantedTrack* wantedTrackFor(const TrackStream& stream) const noexcept;
    bool decodeMostUrgentLocked();
    void evictUnneededLocked();
    void reclaimLocked();
    void deleteAtOnceLocked(TrackStream* stream);

    juce::AudioFormatManager& formats;
    ReaderEpoch& audioEpoch;
    Planner& planner;

    ReaderEpoch loaderEpoch;
    ReaderEpoch positionWriterEpoch;

    // Written under mutex; read by the audio thread without it.
    std::array<std::atomic<TrackStream*>, maxStreams> slots{};
    std::atomic<TrackStream*> playingStream{nullptr};
    // A second playing slot, for the voice that fades out during a crossfade.
    std::atomic<TrackStream*> outgoingStream{nullptr};

    // Published by the audio thread.
    std::atomic<float> hostSampleRate{0.0f};
    std::atomic<int> hostBlockSize{0};
    std::atomic<ResamplingQuality> hostQuality{ResamplingQuality::standard};
    std::atomic<juce::uint32> audioBlocks{0};
    std::atomic<juce::int64> missingFrames{0};

    std::mutex mutex;
    // mutex held:
    std::deque<RetiredStream> retiredStreams;
    std::deque<RetiredRun> retiredRuns;
    BlockPool blockPool;
    DecodePlan plan;
    juce::int64 blocksDecoded = 0;

    // Loader thread only (its hasFailed is for any thread).
    std::vector<WantedTrack> wanted;
    FailedOpens failedOpens;
    juce::uint32 lastAudioBlocks = 0;
    juce::uint32 lastAudioSeenMs = 0;

    std::atomic<juce::uint64> passesStarted{0};
    std::atomic<juce::uint64> lastIdlePass{0};

    // Joined on stop (a sanitizer then sees everything the thread did as done).
    std::thread thread;
    std::atomic<bool> exitRequested{false};
    std::mutex wakeMutex;
    std::condition_variable wakeCondition;
    bool wakeRequested = false; // guarded by wakeMutex
};
