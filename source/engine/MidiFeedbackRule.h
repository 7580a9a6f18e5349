#pragma once

#include "engine/FeedbackLight.h"
#include "engine/MidiBindingHead.h"

#include <array>

// Which messages tell a controller's lights what changed: for every light whose state or binding
// changed since the last block (every bound light when nothing was sent before), the learned message
// goes back with the state as its value: a note on with velocity 127 or 0, a controller with value
// 127 or 0. A binding that is no three-byte note on or controller has nothing to light and sends
// nothing. Messages come in FeedbackLight order.
//
// Threads: pure; used on the audio thread (MidiFeedback), so it neither allocates nor locks.
class MidiFeedbackRule
{
public:
    // What one block ends with: each light's state and the binding that carries it.
    struct Frame
    {
        std::array<bool, numFeedbackLights> lit{};
        std::array<MidiBindingHead, numFeedbackLights> bindings{};
    };

    struct Message
    {
        std::array<juce::uint8, 3> bytes{};
    };
    using Messages = std::array<Message, numFeedbackLights>;

    // `previous` is null when nothing is known to have been sent. Returns the number of messages
    // written to the front of `out`.
    static int decide(const Frame* previous, const Frame& now, Messages& out) noexcept;

    // Whether a binding can be sent back with a state.
    static bool canEcho(const MidiBindingHead& binding) noexcept;

    static constexpr juce::uint8 onValue = 127;
    static constexpr juce::uint8 offValue = 0;
};
