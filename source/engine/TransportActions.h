#pragma once

#include "engine/TransportAction.h"

#include <array>
#include <cstddef>

// One row per transport action: what the button says, the key that triggers it, whether MIDI can
// learn it. The buttons, the keys and MIDI learn read their part here, and every action is carried
// out by one rule, ReelboxEngine::performAction (on the audio thread, MidiTransportInput for the
// learnable ones: play and loop at once, track changes through PlaybackEngine, stop marks through
// ReelboxEngine after the block). A new action is a row here and a case there.
//
// Threads: constant data; any thread.
namespace TransportActions
{
enum class Shortcut
{
    none,
    space,
    f9,
    f8,
    f10,
    // The letter S alone (either case, no Ctrl, Alt or Command: Ctrl+S saves in many hosts).
    letterS,
    // The letter P alone, as S.
    letterP,
    // The digits 1 ... 8 without Shift (with Shift they set the hot cue instead: HotCueKey).
    digit1,
    digit2,
    digit3,
    digit4,
    digit5,
    digit6,
    digit7,
    digit8
};

struct Row
{
    TransportAction action;
    const char* label;   // the button's text, or the menu item's for an action without a button
    const char* tooltip; // the button's tooltip; empty: none
    Shortcut shortcut;
    bool midiLearnable; // if so, its value is a binding index of midi.map
};

const std::array<Row, numTransportActions>& rows() noexcept;
const Row& of(TransportAction action) noexcept;
// The action the key triggers; numTransportActions when none.
TransportAction forShortcut(Shortcut shortcut) noexcept;
// What a screen reader says for the action's button: its label, in words where the label is a symbol.
const char* spokenName(TransportAction action) noexcept;
} // namespace TransportActions
