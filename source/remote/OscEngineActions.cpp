/*
 * Applies a decoded OscCommand to the engine. Plain actions go straight through performAction.
 * Set-actions first compare the wanted state with the engine's, and they fire the toggle only when
 * the two differ. Selects are range-checked against the playlist. Volume is clamped in decibels,
 * then turned into a gain that is itself capped. Subscribe and unsubscribe reach the end and
 * return false.
 */
#include "remote/OscEngineActions.h"

#include "engine/ReelboxEngine.h"
#include "engine/TransportAction.h"

#include <cmath>

namespace OscEngineActions
{
namespace
{
// VOL's knob: -60 ... +10 dB, at most 3 times the gain.
constexpr float lowestVolumeDb = -60.0f;
constexpr float highestVolumeDb = 10.0f;
constexpr float highestGain = 3.0f;

// Reads the on/off state behind a toggle. Any action other than play, loop and preview is read as
// the follow-host flag.
bool isOn(ReelboxEngine& engine, int action)
{
    auto& transport = engine.getTransport();
    if (action == TogglePlay)
        return !transport.stopped.load();
    if (action == ToggleLoop)
        return transport.looping.load();
    if (action == TogglePreview)
        return engine.getPreview().playing.load();
    return transport.followHost.load();
}

void runAction(ReelboxEngine& engine, int action)
{
    auto& playlist = engine.getPlaylist();
    // CUE moves the current track, as the panel's button does for the track it shows.
    engine.performAction(action, action == JumpToCue ? playlist.get(playlist.getCurrentIndex()) : nullptr);
}
} // namespace

bool run(ReelboxEngine& engine, const OscCommand& command)
{
    switch (command.kind)
    {
        case OscCommand::Kind::action:
            runAction(engine, command.action);
            return true;
        case OscCommand::Kind::setAction:
            // The toggle runs only when the states differ: "on" while already playing does
            // nothing, while "on" when stopped runs TogglePlay once.
            if (isOn(engine, command.action) != (command.value != 0))
                runAction(engine, command.action);
            return true;
        case OscCommand::Kind::select:
            // Here command.value is a zero-based row. A row outside the list returns false, and
            // OscRemote counts that as wrong arguments.
            if (command.value < 0 || command.value >= engine.getPlaylist().size())
                return false;
            engine.getPlaylist().select(command.value);
            return true;
        case OscCommand::Kind::volume:
        {
            // Example: 20 dB clamps to 10 dB, which gives a gain of about 3.16, capped to 3. A
            // value of -80 dB clamps to -60 dB, which gives a gain of 0.001.
            const auto db = juce::jlimit(lowestVolumeDb, highestVolumeDb, command.number);
            engine.getTransport().outputGain =
                juce::jlimit(0.0f, highestGain, juce::Decibels::decibelsToGain(db));
            return true;
        }
        case OscCommand::Kind::subscribe:
        case OscCommand::Kind::unsubscribe:
            break;
    }
    return false;
}
} // namespace OscEngineActions
