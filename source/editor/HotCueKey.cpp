/*
 * Maps a key press to a hot cue jump, a hot cue set, or nothing. A plain digit is looked for in
 * three places, in this order: the key code, then the text character, then the number pad. So
 * Shift+1 counts whether the platform reports '1' or '!'. Only when no digit is found does Shift
 * look up the shifted characters.
 */
#include "editor/HotCueKey.h"

#include "engine/PlaylistEntry.h"

namespace
{
// The hot cue a digit names: 1 ... 8, or 0.
int digitOf(juce::juce_wchar character)
{
    // With numHotCues at 8, '3' gives 3, while '9' or '0' gives 0.
    return character >= '1' && character < '1' + PlaylistEntry::numHotCues ? (int)(character - '0') : 0;
}

int numberPadDigitOf(int keyCode)
{
    for (int n = 1; n <= PlaylistEntry::numHotCues; ++n)
        if (keyCode == juce::KeyPress::numberPad0 + n)
            return n;
    return 0;
}

// The hot cue whose digit key makes this character with Shift on a US or UK layout, or 0.
int shiftedDigitOf(juce::juce_wchar character)
{
    const juce::String usLayout("!@#$%^&*");
    // '!' at index 0 names hot cue 1, and '*' at index 7 names hot cue 8.
    if (const auto index = usLayout.indexOfChar(character); index >= 0)
        return index + 1;
    if (character == '"')
        return 2;
    if (character == 0x00a3) // the pound sign
        return 3;
    return 0;
}
} // namespace

HotCueKey HotCueKey::of(const juce::KeyPress& key)
{
    return of(key.getKeyCode(), key.getTextCharacter(), key.getModifiers());
}

HotCueKey HotCueKey::of(int keyCode, juce::juce_wchar textCharacter, juce::ModifierKeys modifiers)
{
    // Any of these modifiers leaves the key to the host, even when it is a digit.
    if (modifiers.isCtrlDown() || modifiers.isAltDown() || modifiers.isCommandDown())
        return {};

    auto number = digitOf((juce::juce_wchar)keyCode);
    if (number == 0)
        number = digitOf(textCharacter);
    if (number == 0)
        number = numberPadDigitOf(keyCode);
    const bool shift = modifiers.isShiftDown();
    if (number != 0)
        return {shift ? Kind::set : Kind::jump, number};

    if (!shift)
        return {};
    number = shiftedDigitOf((juce::juce_wchar)keyCode);
    if (number == 0)
        number = shiftedDigitOf(textCharacter);
    return number != 0 ? HotCueKey{Kind::set, number} : HotCueKey{};
}
