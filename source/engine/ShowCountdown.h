#pragma once

#include <limits>
#include <vector>

// How long the current track and the show still play: the time left in the current track, and the
// time until the show stops, which is the end of the first row at or after the current one that
// carries a stop mark, or else the end of the list. It joins the rows as the engine does: the gap
// follows every track but the one the show stops at, unless a crossfade is set; with a crossfade of
// c seconds the next track starts c seconds before the previous one ends, or at once when the
// previous one has less than that left. The last track of the list has nothing to fade into and
// plays to its end.
//
// The times follow the position the engine publishes (its sample clock), not the wall clock.
//
// Threads: a pure function; any thread (the editor calls it on the message thread).
struct ShowCountdown
{
    struct Row
    {
        // Where the track starts playing (its cue) and where it ends, in seconds of its file; it
        // plays endSeconds - cueSeconds. A cue below 0 (or not a number) starts at 0, as the player
        // does; a cue past the end plays nothing, and its overrun shortens the gap after it, as it
        // does in the engine.
        double cueSeconds = 0.0;
        double endSeconds = 0.0;
        // The show stops once this track has played (a stop mark).
        bool stopAfter = false;
        // The file's segue point (the next track starts there, over this one's tail) and the end
        // of its intro (the talk-over time), in seconds of its file; not a number: none.
        double segueSeconds = std::numeric_limits<double>::quiet_NaN();
        double introSeconds = std::numeric_limits<double>::quiet_NaN();
    };

    enum class StopKind
    {
        stopMark,
        listEnd
    };

    struct Times
    {
        // False without a current track (an empty list, an index outside it): every time reads 0.
        bool hasTrack = false;
        // Until the current track's end (0 once it is past it).
        double trackSecondsLeft = 0.0;
        // Until the end of the row the show stops at, and whether that row carries a stop mark.
        double stopSecondsLeft = 0.0;
        StopKind stopKind = StopKind::listEnd;
        // Until the end of the current track's intro (0 without one, or once it is past).
        double introSecondsLeft = 0.0;
    };

    // `positionSeconds` is the current track's play position in seconds of its file (not a number:
    // at its cue; below 0: at 0). A gap below 0 or not a finite number plays as none; a crossfade
    // of 0 or less, or not a number, is none, as in the engine. Past the current track's end, its
    // whole gap is counted still: the position does not tell how much of the gap has passed.
    static Times compute(const std::vector<Row>& rows, int currentIndex, double positionSeconds,
                         double gapSeconds, double crossfadeSeconds);
};
