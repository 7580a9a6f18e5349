#pragma once

#include "engine/TrackEvent.h"
#include "engine/TrackJoin.h"
#include "render/LoudnessReading.h"
#include "render/OutputTarget.h"
#include "render/ProgressDisplay.h"
#include "render/RenderOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

class CheckedFileOutput;
class ClipMeter;
class PcmSampleWriter;
class PlaylistEntry;
class ReelboxEngine;

// Plays a playlist through the plug-in's own engine in a non-real-time run and writes the
// output to a WAV file: the same engine, track changes and gaps as in a host's bounce. The
// plug-in's settings store is only read.
class PlaylistRenderer
{
public:
    struct Track
    {
        juce::String path;
        juce::String title;
        juce::String artist;
        juce::int64 startSample = -1; // -1: never reached (max duration)
        juce::int64 numSamples = 0;
        double fileSampleRate = 0.0; // the file's own rate, before resampling to the output's
        // Where the track starts on the list's timeline from 0 (see --from); NaN: not laid out.
        double timelineStartSeconds = std::numeric_limits<double>::quiet_NaN();
        // Integrated loudness (NaN: not measured; below -70 LUFS or infinite: see loudnessKind) and
        // the gain --normalize applied, in dB.
        float loudness = std::numeric_limits<float>::quiet_NaN();
        LoudnessReading::Kind loudnessKind = LoudnessReading::Kind::notMeasured;
        float gainDb = 0.0f;
    };

    // A file with what the user should know about it (why it was skipped, or a warning).
    struct Note
    {
        juce::String path;
        juce::String text;
    };

    struct Result
    {
        juce::String error; // empty on success
        int exitCode = 0;
        juce::int64 samplesWritten = 0;
        std::vector<Track> tracks;
        std::vector<Note> skipped;
        std::vector<Note> warnings; // a path may be empty: a warning about the whole render
        // The number (from 1) of the track whose stop mark ended the render; 0: none did.
        int stoppedAtMark = 0;
    };

    explicit PlaylistRenderer(const RenderOptions& options);

    // The number of the signal (SIGINT, SIGTERM) that asked us to stop, 0 while none did. Set from
    // the signal handler; every phase (scan, load, render) stops soon after and writes nothing.
    static std::atomic<int> stopSignal;
    // Set with it, for the measurements that poll a flag of this kind.
    static std::atomic<bool> stopRequested;
    // Sets both; safe in a signal handler.
    static void requestStop(int signal);
    // "SIGINT", "SIGTERM" or "signal N".
    static juce::String signalName(int signal);

    Result run(ProgressDisplay& progress);

private:
    // Acts on the engine's track events after a block: notes the tracks that could not be opened
    // and moves past them; returns whether the render is complete.
    // Takes in what happened to the tracks in a block; returns the block's frame where the render
    // ends (the list is done), if it does.
    std::optional<int> followEvents(ReelboxEngine& engine, const std::vector<TrackEvent>& events,
                                    Result& result) const;

    // What only the render itself finds out: samples that were not numbers (the loader played them
    // as silence and counted them per file) and clipping.
    void addPlaybackWarnings(ReelboxEngine& engine, const ClipMeter& clips, Result& result) const;
    // Why the output (as the target facts say) or the plot cannot be written; empty when they can.
    juce::String checkTargets(const OutputTarget::Facts& target) const;
    // The phases of run(). Those that can fail put the error into the result and return false.
    // The inputs become the engine's playlist; the user's files and folders are read here.
    bool collectInputs(ReelboxEngine& engine, Result& result) const;
    // The tracks' fades, loudness and report rows; returns the seconds the render is expected to
    // last, for the progress display.
    double prepareTracks(ReelboxEngine& engine, Result& result) const;
    void prepareEngine(ReelboxEngine& engine) const;
    // How the track before joins `entry`, and what the report says when the join had to be shortened.
    TrackJoin joinInto(const PlaylistEntry& before, const PlaylistEntry& entry) const;
    juce::String joinWarning(const TrackJoin& join) const;
    // Seconds the entry plays from its cue.
    static double playedSeconds(const PlaylistEntry& entry);
    bool createWriter(CheckedFileOutput& file, std::unique_ptr<juce::AudioFormatWriter>& writer,
                      Result& result) const;
    // Renames the finished temporary over the output, with the mode and owner of the file it
    // replaces, unless the output became something that is never replaced meanwhile.
    bool replaceOutput(juce::TemporaryFile& temporary, Result& result) const;
    // Plays the playlist block by block into the writer until it ends, the maximum duration is
    // reached or a signal stops it; `written` counts the samples written.
    bool renderBlocks(ReelboxEngine& engine, PcmSampleWriter& writer, ClipMeter& clips,
                      ProgressDisplay& progress, Result& result, juce::int64& written) const;

    const RenderOptions& options;
};
