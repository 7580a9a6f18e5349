#pragma once

// Where a request to play another entry leads. The editor, MIDI and the end of a track all follow
// these rules, whichever thread asks.
struct TrackSelection
{
    enum class Outcome
    {
        unchanged, // the requested entry is already current, or the list is empty
        stop,      // the request points beyond either end of the list: playback stops
        select     // `index` becomes current
    };

    Outcome outcome = Outcome::unchanged;
    int index = -1;

    // `requested` may be any index. One past the last entry selects the last entry, even when it is
    // current: "next" after the last track restarts it at its cue.
    static TrackSelection resolve(int requested, int current, int numEntries) noexcept
    {
        current = currentOf(current, numEntries);
        if (requested == current || numEntries == 0)
            return {};
        if (requested < 0 || requested > numEntries)
            return {Outcome::stop, -1};
        return {Outcome::select, requested < numEntries ? requested : numEntries - 1};
    }

    // The current index as every reader takes it: one that points outside the list (CLEAR keeps the
    // index; a shorter list may be loaded after it) means no current track, like -1.
    static int currentOf(int index, int numEntries) noexcept
    {
        return index >= 0 && index < numEntries ? index : -1;
    }

    bool operator==(const TrackSelection& other) const noexcept
    {
        return outcome == other.outcome && index == other.index;
    }
};
