#pragma once

#include "engine/PlaylistSnapshot.h"
#include "streaming/ResamplingQuality.h"
#include "streaming/StreamAccess.h"

// What one block of the engine plays from, passed down the calls of that block: the playlist's
// snapshot, the road to the decoded audio (real time or exact), and the host's format.
//
// Threads: the playing thread's, for one block.
struct EngineBlock
{
    const PlaylistSnapshot& snapshot;
    StreamAccess& access;
    float hostRate;
    ResamplingQuality quality;
};
