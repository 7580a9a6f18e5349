#pragma once

#include "engine/MidiFeedbackRule.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

// MIDI feedback: while on, each block's output MIDI tells the controller's lights the states that
// changed (MidiFeedbackRule). Off by default; the project stores the switch. Switching it on sends
// every bound light's state with the next block.
//
// The messages go into the host's MidiBuffer, whose space the plug-in wrappers reserve when they
// prepare (2048 bytes for VST3 and VST2, 8192 for LV2); a block's feedback needs at most
// numFeedbackLights * (3 bytes + the buffer's 6 bytes of header), so adding them allocates nothing.
//
// Threads: setEnabled and isEnabled on any thread; write on the playing thread, which alone owns
// `previous`.
class MidiFeedback
{
public:
    void setEnabled(bool shouldSend) noexcept { enabled.store(shouldSend); }
    bool isEnabled() const noexcept { return enabled.load(); }

    // The playing thread, after a block: appends the messages for `now` at the block's first sample,
    // in order. Nothing while off.
    void write(const MidiFeedbackRule::Frame& now, juce::MidiBuffer& out) noexcept;

    // The playing thread: the states last sent (or skipped), for a state that cannot be read in
    // this block and stays as it was; null when nothing was sent since feedback went on.
    const MidiFeedbackRule::Frame* getPrevious() const noexcept { return hasPrevious ? &previous : nullptr; }

    // The largest number of bytes one block's feedback adds to a MidiBuffer.
    static constexpr size_t maxBytesPerBlock =
        (size_t)numFeedbackLights * (3 + sizeof(juce::int32) + sizeof(juce::uint16));

private:
    // Written by any thread, read by the playing thread.
    std::atomic<bool> enabled{false};
    // The playing thread's.
    MidiFeedbackRule::Frame previous;
    bool hasPrevious = false;
};
