#pragma once

#include "media/SettingsStore.h"
#include "streaming/ResamplingQuality.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

// The playlist part of the state chunk: the element "playlist", in the shape of a saved playlist
// file (one "file" child per entry, its path in "name") with the entry's points in "cue", "p1", "p2",
// its stop mark as stop="1" (written only on marked entries, so a project without marks keeps the
// bytes it always had, and an old project restores with none), then its hot cues, segue and intro
// end as in data.xml (OptionalPointAttributes: only while set; an old project restores with none), when
// the points were last edited as "edited" (milliseconds since 1970, only once known; see
// PointsPrecedence for which wins where data.xml disagrees) and the
// player's settings as attributes of "playlist" (the mix settings, "crossfade" and "target", are added by
// MixSettingsState).
//
// The defaults are what a project saved before the chunk carried a playlist restores to: no
// entries, no current index, unity volume, no loop, Standard resampling, not following the host.
// A missing attribute, an unknown name or a number that is no number takes its default; numbers
// are kept within what the player can use.
//
// Threads: a plain value; any thread.
struct PlaylistState
{
    struct Entry
    {
        juce::String path;
        SettingsStore::Points points;
        // Playback stops once this entry has played (see PlaylistEntry::hasStopMark).
        bool stopMark = false;
    };

    static constexpr const char* tagName = "playlist";
    // The largest output gain VOL sets (see TransportPanel::gainForVolume).
    static constexpr float largestVolume = 3.0f;

    std::vector<Entry> entries;
    int current = -1;
    float volume = 1.0f;
    bool looping = false;
    ResamplingQuality quality = ResamplingQuality::standard;
    bool followHost = false;
    // HOST's third state, timeline mode (with followHost on): the attribute timeline="1", written
    // only when on, so that a project without it keeps its bytes and a version that does not know
    // it follows the host's play and stop as before.
    bool followTimeline = false;
    // Where timeline mode starts the list on the host's timeline: timelineStart (seconds), written
    // only when it is not 0.
    double timelineStartSeconds = 0.0;

    std::unique_ptr<juce::XmlElement> toXml() const;
    // Null (a chunk without the element) gives the defaults.
    static PlaylistState fromXml(const juce::XmlElement* element);

private:
    // The one place each knows the attributes of "playlist": add a setting to both.
    void writeSettings(juce::XmlElement& element) const;
    void readSettings(const juce::XmlElement& element);
};
