#pragma once

#include "remote/OscCommand.h"

class ReelboxEngine;

// Carries out an OSC command on the engine the way the editor's buttons do (through
// ReelboxEngine::performAction and the playlist), so that OSC is one more control surface and no
// rule of its own. Subscriptions are the remote's, not the engine's: they are not handled here.
//
// Threads: the message thread.
namespace OscEngineActions
{
// False when the command could not apply (a row beyond the list).
bool run(ReelboxEngine& engine, const OscCommand& command);
} // namespace OscEngineActions
