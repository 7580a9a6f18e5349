/*
 * Holds the OSC address book as two constant tables, each built once on first use as a
 * function-local static, so every caller shares the same rows and the returned references stay
 * valid for the program's lifetime. find maps an incoming address to its row, and markdownTable
 * renders both tables as Markdown.
 */
#include "remote/OscAddresses.h"

#include "engine/TransportAction.h"

#include <cstring>

namespace OscAddresses
{
using Kind = OscCommand::Kind;

const std::array<Incoming, numIncoming>& incoming() noexcept
{
    // Each row gives path, type tags, whether the argument may be left out, kind, action, lowest,
    // highest and meaning. The range matters only for whole-number rows. For hotcue, 1 to 8
    // becomes an offset from JumpToHotCue1. For goto, the lowest of 1 lets the decoder turn row 1
    // into index 0. The 0 to 1 rows set a toggle. The volume row's zero range is never checked,
    // because the decoder takes any finite number for an f argument.
    static const std::array<Incoming, numIncoming> table{{
        {"/reelbox/next", "", false, Kind::action, NextTrack, 0, 0, "next track (>>)"},
        {"/reelbox/previous", "", false, Kind::action, PreviousTrack, 0, 0, "previous track (<<)"},
        {"/reelbox/play", "i", true, Kind::action, TogglePlay, 0, 1,
         "PLAY: toggles; with 1 plays, with 0 pauses"},
        {"/reelbox/loop", "i", true, Kind::action, ToggleLoop, 0, 1, "LOOP: toggles; with 1 on, with 0 off"},
        {"/reelbox/stopmark", "", false, Kind::action, ToggleStopMark, 0, 0,
         "toggles the current track's stop mark"},
        {"/reelbox/fadeout", "", false, Kind::action, FadeOutAndStop, 0, 0,
         "FADE: fades out and stops; again: stops at once"},
        {"/reelbox/hotcue", "i", false, Kind::action, JumpToHotCue1, 1, 8,
         "jumps to hot cue 1 ... 8 of the current track"},
        {"/reelbox/segue", "", false, Kind::action, SetSegueAtPosition, 0, 0,
         "sets the current track's segue at the play position"},
        {"/reelbox/intro", "", false, Kind::action, SetIntroAtPosition, 0, 0,
         "sets the current track's intro end at the play position"},
        {"/reelbox/preview", "i", true, Kind::action, TogglePreview, 0, 1,
         "PREVIEW of the selected row on the preview output: toggles; with 1 on, with 0 off"},
        {"/reelbox/cue", "", false, Kind::action, JumpToCue, 0, 0, "CUE: the current track to its cue"},
        {"/reelbox/host", "i", true, Kind::action, ToggleFollowHost, 0, 1,
         "HOST: toggles; with 1 on, with 0 off"},
        {"/reelbox/goto", "i", false, Kind::select, 0, 1, 1 << 30,
         "row n (1 = the first) becomes the current track"},
        {"/reelbox/volume", "f", false, Kind::volume, 0, 0, 0,
         "VOL in dB, within the knob's range (-60 ... +10)"},
        {"/reelbox/subscribe", "i", true, Kind::subscribe, 0, 1, 65535,
         "state to the sender, at this port (default: the sender's), for 60 s; send again to renew"},
        {"/reelbox/unsubscribe", "i", true, Kind::unsubscribe, 0, 1, 65535,
         "ends the subscription of the sender at this port (default: the sender's)"},
    }};
    return table;
}

const std::array<Outgoing, numOutgoing>& outgoing() noexcept
{
    // The rows' order is the Reply enum's order, because pathOf indexes this table by enum value;
    // moving a row changes the address a Reply sends to.
    static const std::array<Outgoing, numOutgoing> table{{
        {"/reelbox/track", "is", "the current row (1 = the first, 0: none) and its title"},
        {"/reelbox/playing", "i", "1 playing, 0 paused or stopped"},
        {"/reelbox/looping", "i", "LOOP on (1) or off (0)"},
        {"/reelbox/stopped", "s",
         "playback stopped by itself: \"stopmark\", \"fadeout\" or \"end\" (of the playlist)"},
        {"/reelbox/position", "ff",
         "seconds played of the current track and seconds left in it, 10 times a second while playing"},
    }};
    return table;
}

const Incoming* find(const char* path) noexcept
{
    // A null path matches nothing; otherwise the first row whose path is byte-for-byte equal wins,
    // so matching is case-sensitive and takes no wildcard patterns.
    if (path == nullptr)
        return nullptr;
    for (const auto& row : incoming())
        if (std::strcmp(row.path, path) == 0)
            return &row;
    return nullptr;
}

juce::String markdownTable()
{
    // Formats a row's type tags for the arguments column: an empty tag string gives none, and an
    // optional one reads as none or `i` for play's i. Outgoing rows always pass false.
    auto arguments = [](const char* types, bool optional)
    {
        if (juce::String(types).isEmpty())
            return juce::String("none");
        const auto text = "`" + juce::String(types) + "`";
        return optional ? "none or " + text : text;
    };
    juce::String text = "| in | arguments | what it does |\n|---|---|---|\n";
    for (const auto& row : incoming())
        text << "| `" << row.path << "` | " << arguments(row.arguments, row.argumentsOptional) << " | "
             << row.meaning << " |\n";
    text << "\n| out | arguments | what it says |\n|---|---|---|\n";
    for (const auto& row : outgoing())
        text << "| `" << row.path << "` | " << arguments(row.arguments, false) << " | " << row.meaning
             << " |\n";
    return text;
}
} // namespace OscAddresses
