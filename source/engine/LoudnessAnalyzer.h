#pragma once

#include "media/LoudnessMeter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// The background thread that measures the playlist's files (LoudnessMeter), one at a time, so that
// neither the audio thread nor the message thread ever reads a whole file. The thread starts with
// the first request.
//
// Threads: request, prioritize, takeFinished and waitUntilIdle on the message thread (the owner); the worker
// reads files through the format manager, which it only reads.
class LoudnessAnalyzer
{
public:
    struct Finished
    {
        juce::uint64 entryId = 0;
        juce::String path;
        // The file as it was measured: the cache is keyed by them.
        juce::int64 fileSize = -1;
        juce::int64 modifiedMs = 0;
        LoudnessMeter::Result result;
    };

    explicit LoudnessAnalyzer(juce::AudioFormatManager& formats);
    // Cancels the measurement under way and joins the worker.
    ~LoudnessAnalyzer();

    LoudnessAnalyzer(const LoudnessAnalyzer&) = delete;
    LoudnessAnalyzer& operator=(const LoudnessAnalyzer&) = delete;

    void request(juce::uint64 entryId, const juce::String& path);
    // Moves a waiting request to the front of the queue (the track that plays or plays next).
    void prioritize(juce::uint64 entryId);
    // The measurements finished since the last call, in the order they finished.
    std::vector<Finished> takeFinished();
    // Tests: waits until every request so far is measured.
    bool waitUntilIdle(int timeoutMs);

private:
    struct Job
    {
        juce::uint64 entryId;
        juce::String path;
    };

    void run();

    juce::AudioFormatManager& formats;
    std::atomic<bool> exitRequested{false};
    std::mutex mutex;
    std::condition_variable changed;
    // mutex held:
    std::deque<Job> jobs;
    std::vector<Finished> finished;
    bool busy = false;
    std::thread thread; // started by the first request, message thread
};
