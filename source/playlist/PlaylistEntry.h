#pragma once

#include "playlist/ResampledAudioFormatReaderSource.h"
#include "playlist/SettingsStore.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>

// One track of the playlist: the file, its tags, its length and rate, its cue and loop points
// (kept in the settings store) and, while it is being played, its open source.
//
// Threads: created and deleted on the message thread. The points and `position` are atomics
// because the editor writes them while the audio thread reads them. The source is used by the
// audio thread only under the processor's playlist lock (see ReplayProcessor), which is also held
// by the message thread when it repositions or closes it.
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
        bool readable = false; // false: no reader could open the file; nothing else was read
    };

    // Any thread: the format manager is only read.
    static FileInfo readFileInfo(const juce::String& path, juce::AudioFormatManager& formatManager);

    PlaylistEntry(const juce::String& path, juce::AudioFormatManager* formatManager, SettingsStore* store);
    // Message thread: an entry from information read earlier; looks up its stored points.
    PlaylistEntry(const FileInfo& info, juce::AudioFormatManager* formatManager, SettingsStore* store);
    // Closes the source and stores the points (unless they were never loaded and never set).
    ~PlaylistEntry();

    juce::String getPath() const { return path; }
    juce::String getTitle() const { return title; }
    juce::String getArtist() const { return artist; }
    float getLength() const { return length; }
    float getSampleRate() const { return sampleRate; }

    void getPoints(double& loopStartOut, double& loopEndOut, double& cueOut) const;
    float getCue() const { return cue.load(); }
    float getLoopStart() const { return loopStart.load(); }
    float getLoopEnd() const { return loopEnd.load(); }
    // Setting a point counts as a user edit: it will be stored even for a file that was unreadable.
    void setCue(float seconds);
    void setLoopStart(float seconds);
    void setLoopEnd(float seconds);

    juce::String getSettingsKey() const;

    // Opens the file at the entry's cue. Leaves the source null when the file cannot be read.
    void openSource(float hostSampleRate, int samplesPerBlockExpected);
    // Deletes the source.
    void closeSource();
    // Hands the source over for deletion elsewhere (the audio thread never frees one itself).
    std::unique_ptr<ResampledAudioFormatReaderSource> releaseSource();
    ResampledAudioFormatReaderSource* getSource() const { return source.get(); }

    // Any thread: the play position in seconds. While a source is open it is the position the
    // audio thread last published, so readers never touch the source itself.
    float getPosition() const;
    // Source owner (playlist lock held): moves the play position.
    void setPosition(float seconds);
    void jumpToCue();
    // Audio thread, after a block: publishes the source's read position for getPosition().
    void publishPosition();

private:
    std::atomic<float> cue{0.0f};
    std::atomic<float> loopStart{0.0f};
    std::atomic<float> loopEnd{0.0f};
    juce::AudioFormatManager* formatManager;
    std::unique_ptr<ResampledAudioFormatReaderSource> source;
    SettingsStore* dataRoot;
    float length = 0.0f;
    float sampleRate = 0.0f;
    // The play position while no source is open (reset to the cue at every opening).
    std::atomic<float> position{0.0f};
    // The source's read position in seconds, published after every block and every move.
    std::atomic<float> playedPosition{0.0f};
    std::atomic<bool> sourceOpen{false};
    const juce::String path;
    juce::String title;
    juce::String artist;
    bool settingsLoaded = false;
    std::atomic<bool> pointsEdited{false};
};
