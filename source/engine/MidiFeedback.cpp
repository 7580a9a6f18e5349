/*
 * Turns each block's light states into the MIDI messages that changed since the last block sent.
 */
#include "engine/MidiFeedback.h"

void MidiFeedback::write(const MidiFeedbackRule::Frame& now, juce::MidiBuffer& out) noexcept
{
    if (!enabled.load())
    {
        // Switched on again later, it tells every light afresh.
        hasPrevious = false;
        return;
    }

    MidiFeedbackRule::Messages messages;
    // A null previous frame, right after switching on, makes every bound light's state go out.
    const auto numMessages = MidiFeedbackRule::decide(getPrevious(), now, messages);
    for (int i = 0; i < numMessages; ++i)
        out.addEvent(messages[(size_t)i].bytes.data(), 3, 0);
    previous = now;
    hasPrevious = true;
}
