#pragma once

#include "remote/OscCommand.h"

#include <array>
#include <cstddef>

// Turns what arrives over OSC into an OscCommand, by the address book (OscAddresses), or says why
// it is ignored. Pure: no socket, no engine.
//
// Threads: any; no state.
namespace OscDecoder
{
enum class Outcome
{
    accepted,
    // Not an OSC message: too short, misaligned, a type tag the format does not have, a bundle.
    malformed,
    // A message to an address the book does not have.
    unknownAddress,
    // A known address with the wrong number, type or range of arguments.
    wrongArguments
};

// One argument as it came: its OSC type tag and, for the numeric tags (i h f d T F), its value.
struct Argument
{
    char type = 'i';
    double value = 0.0;
};

// More arguments than any address takes are not kept: the message is wrong anyway.
constexpr int maxArguments = 4;

struct Arguments
{
    std::array<Argument, maxArguments> items{};
    int count = 0;
};

struct Result
{
    Outcome outcome = Outcome::malformed;
    OscCommand command;
};

// A message already split into its address and arguments.
Result decode(const char* path, const Arguments& arguments);
// A datagram as it came off the socket (liblo reads the OSC format).
Result decodePacket(const void* data, std::size_t size);
} // namespace OscDecoder
