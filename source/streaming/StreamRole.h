#pragma once

#include <array>

// What the engine does with a stream the loader keeps: every role names at most one stream at a
// time, and the loader never closes a named stream. A new role is one value here and one row in
// streamRoles.
enum class StreamRole
{
    // The stream the engine plays.
    playing,
    // The stream that fades out under the playing one during a crossfade.
    outgoing,
    // The stream the preview output plays (its own stream of the file, even of the playing one).
    preview,
};

// What the loader keeps decoded on a role's stream besides the read-ahead after its position.
struct StreamRoleNeeds
{
    StreamRole role;
    // The block under the position and a moment after it come before every other range.
    bool urgentFirst;
    // What was just played stays (a short step back is still in memory).
    bool keepsBehind;
};

// Every role, in the order in which their read-ahead is decoded: a voice that fades out ends
// soonest, so it reads on first; what the audience hears comes before what the operator previews.
inline constexpr std::array<StreamRoleNeeds, 3> streamRoles{{
    {StreamRole::outgoing, false, false},
    {StreamRole::playing, true, true},
    {StreamRole::preview, true, true},
}};
inline constexpr int numStreamRoles = (int)streamRoles.size();
