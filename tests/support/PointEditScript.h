#pragma once

#include "engine/PlaylistEntry.h"

#include <array>

// The edits that the point-editing host makes to its one entry, and the text data.xml must then
// hold for each: times a float keeps exactly, so that the text is the one NumberText writes.
namespace pointEditScript
{
struct Edit
{
    const char* attribute;
    float seconds;
    const char* text;
};

inline constexpr std::array<Edit, 8> edits{{
    {"cue", 1.25f, "1.25"},
    {"p1", 2.5f, "2.5"},
    {"p2", 7.75f, "7.75"},
    {"fadein", 0.5f, "0.5"},
    {"fadeout", 1.5f, "1.5"},
    {"hot3", 3.25f, "3.25"},
    {"segue", 8.5f, "8.5"},
    {"intro", 4.125f, "4.125"},
}};

// Makes the edit through the setter the editor's menus call.
inline void apply(const Edit& edit, PlaylistEntry& entry)
{
    const juce::String attribute(edit.attribute);
    if (attribute == "cue")
        entry.setCue(edit.seconds);
    else if (attribute == "p1")
        entry.setLoopStart(edit.seconds);
    else if (attribute == "p2")
        entry.setLoopEnd(edit.seconds);
    else if (attribute == "fadein")
        entry.setFadeIn(edit.seconds);
    else if (attribute == "fadeout")
        entry.setFadeOut(edit.seconds);
    else if (attribute == "hot3")
        entry.setHotCue(3, edit.seconds);
    else if (attribute == "segue")
        entry.setSegue(edit.seconds);
    else if (attribute == "intro")
        entry.setIntro(edit.seconds);
}
} // namespace pointEditScript
