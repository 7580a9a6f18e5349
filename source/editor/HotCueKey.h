#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What a key press means for the hot cues: the digits 1 ... 8 jump to that hot cue of the current
// track, Shift with them sets it at the play position.
//
// Shift changes what a digit key reports, and how depends on the platform and the layout: some give
// the digit with the Shift flag (Windows' key codes), others the character Shift makes (X11 and
// macOS give '!' for Shift+1 on a US layout). Both are taken: a digit (key code, text character or
// the number pad) with Shift, and with Shift the characters that the US and UK layouts put on the
// digit keys ("!@#$%^&*", and the UK's '"' on 2 and '£' on 3). Those characters never count
// without Shift (on some layouts '!' or '&' is a key of its own). With Ctrl, Alt or Command the key
// is the host's.
//
// Threads: pure; any thread.
struct HotCueKey
{
    enum class Kind
    {
        none,
        jump,
        set
    };

    Kind kind = Kind::none;
    int number = 0; // 1 ... 8 unless kind is none

    static HotCueKey of(const juce::KeyPress& key);
    static HotCueKey of(int keyCode, juce::juce_wchar textCharacter, juce::ModifierKeys modifiers);

    bool operator==(const HotCueKey& other) const { return kind == other.kind && number == other.number; }
};
