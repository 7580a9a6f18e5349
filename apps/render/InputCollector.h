#pragma once

#include "engine/ReelboxEngine.h"

#include <atomic>
#include <vector>

// Turns the command line's inputs (one playlist file, or files and folders) into the engine's
// playlist, and tells the user about every input that will not play and why.
//
// Before any audio is read it makes sure that the output file is none of the inputs: not a track
// named on the command line, not the playlist file, not an entry of it, whatever links or the
// spelling of the path say, and no file in a scanned folder either. The one exception is an earlier
// render of ours in a scanned folder (see RenderMarker): it is left out of the scan and replaced, so
// that a render written into the folder it plays is not played on the next run.
//
// Threads: the message thread of the renderer; `stopSignal` is set from a signal handler.
class InputCollector
{
public:
    struct Note
    {
        juce::String path;
        juce::String text;
    };

    InputCollector(ReelboxEngine& engine, const juce::File& output, const std::atomic<int>& stopSignal);

    // An empty string when the inputs could be read (even when no track is playable); otherwise one
    // line for the user, and nothing has been added or written.
    juce::String collect(const juce::StringArray& inputs);

    bool wasStopped() const { return stopSignal.load() != 0; }

    std::vector<Note> skipped;  // inputs and entries that do not play, with the reason
    std::vector<Note> warnings; // tracks that play, with something the user should know

private:
    struct Candidate
    {
        juce::File file;
        bool fromFolder = false;
        // "Stop after this track", from the playlist file.
        bool stopMark = false;
    };

    juce::String gatherPlaylist(const juce::File& playlist, std::vector<Candidate>& candidates);
    // Adds the folder's files; an error when the output is a file in it that is not our own.
    juce::String gatherFolder(const juce::File& folder, std::vector<Candidate>& candidates);
    juce::String checkOutputIsNoInput(const std::vector<Candidate>& candidates) const;
    void addCandidate(const Candidate& candidate);

    ReelboxEngine& engine;
    const juce::File output;
    const std::atomic<int>& stopSignal;
    // Inputs that must survive the render whatever they are: the playlist file besides the tracks.
    juce::Array<juce::File> protectedFiles;
};
