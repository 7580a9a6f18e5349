#pragma once

#include <juce_core/juce_core.h>

#include <array>

// The start of a learned binding's key: its first three bytes and its whole length (0 = not bound).
// Enough to tell whether the key is a note or a controller that can be sent back (MIDI feedback),
// without copying a long SysEx key.
struct MidiBindingHead
{
    std::array<juce::uint8, 3> bytes{};
    int size = 0;

    bool operator==(const MidiBindingHead& other) const noexcept
    {
        return size == other.size && bytes == other.bytes;
    }
    bool operator!=(const MidiBindingHead& other) const noexcept { return !(*this == other); }
};
