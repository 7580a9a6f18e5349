/*
 * Echoes changed light states back on each light's learned note on or controller, reusing its
 * first two bytes and putting 127 or 0 as the value.
 */
#include "engine/MidiFeedbackRule.h"

bool MidiFeedbackRule::canEcho(const MidiBindingHead& binding) noexcept
{
    // Drops the channel: 0x92, a note on on channel 3, gives 0x90.
    const auto kind = binding.bytes[0] & 0xf0;
    return binding.size == 3 && (kind == 0x90 || kind == 0xb0) && binding.bytes[1] < 0x80;
}

int MidiFeedbackRule::decide(const Frame* previous, const Frame& now, Messages& out) noexcept
{
    int numMessages = 0;
    for (size_t light = 0; light < (size_t)numFeedbackLights; ++light)
    {
        const auto& binding = now.bindings[light];
        if (!canEcho(binding))
            continue;
        // A binding learned anew tells its light at once, even when the state did not change.
        if (previous != nullptr && previous->lit[light] == now.lit[light] &&
            previous->bindings[light] == binding)
            continue;
        // There is at most one message per light, so out never holds more than numFeedbackLights.
        out[(size_t)numMessages++].bytes = {binding.bytes[0], binding.bytes[1],
                                            now.lit[light] ? onValue : offValue};
    }
    return numMessages;
}
