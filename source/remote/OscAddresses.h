#pragma once

#include "remote/OscCommand.h"

#include <array>

// The OSC address book, as data: every address the remote answers to, with its arguments, and every
// address it sends to subscribers. The decoder (OscDecoder) reads the incoming rows, the state
// report (OscStateReport) the outgoing ones, and the README's table is checked against both
// (tests/unit/remote), so a new address is one row here.
//
// Argument letters are OSC type tags: "i" a whole number, "f" a number, "s" text. The decoder takes
// an int32, int64, float or double (and true/false as 1/0) for "i" when its value is whole, and any
// of them for "f".
//
// Threads: constant data; any thread.
namespace OscAddresses
{
struct Incoming
{
    const char* path;
    // The arguments it takes ("" for none).
    const char* arguments;
    // Whether the arguments may also be left out entirely (then it toggles, or takes a default).
    bool argumentsOptional;
    OscCommand::Kind kind;
    // The TransportAction for the action kinds (for hotcue: hot cue 1; the argument picks which).
    int action;
    // The argument's accepted range, for the rows that take a whole number.
    int lowest;
    int highest;
    // For the README and the settings popup.
    const char* meaning;
};

struct Outgoing
{
    const char* path;
    const char* arguments;
    const char* meaning;
};

// The last incoming row is unsubscribe; every TransportAction has a row (hot cues 1 ... 8 share one).
constexpr int numIncoming = 16;
constexpr int numOutgoing = 5;
const std::array<Incoming, numIncoming>& incoming() noexcept;
const std::array<Outgoing, numOutgoing>& outgoing() noexcept;

// The incoming row for an address, or null.
const Incoming* find(const char* path) noexcept;
// The outgoing rows by their place in outgoing().
enum Reply
{
    trackReply,
    playingReply,
    loopingReply,
    stoppedReply,
    positionReply
};
inline const char* pathOf(Reply reply) noexcept
{
    return outgoing()[(size_t)reply].path;
}

// The README's table of both, in Markdown.
juce::String markdownTable();
} // namespace OscAddresses
