#pragma once

#include "engine/ShowCountdown.h"

#include <vector>

class PlaylistEntry;
class ReelboxProcessor;

// What the countdown reads of the processor: one row per playlist entry, the current index, the
// current track's played position (the one the player publishes after every block), the gap and
// the crossfade.
//
// Threads: message thread only, which owns the playlist's structure; the entries' points and
// positions, the gap and the crossfade are atomics.
namespace CountdownInputs
{
// The one place where an entry becomes a countdown row: from its cue to its end, and whether the
// show stops after it (no entry carries a stop mark yet).
ShowCountdown::Row rowOf(const PlaylistEntry& entry);

// The times now. `rows` is the caller's, kept between calls so that a tick does not allocate.
ShowCountdown::Times timesNow(ReelboxProcessor& processor, std::vector<ShowCountdown::Row>& rows);
} // namespace CountdownInputs
