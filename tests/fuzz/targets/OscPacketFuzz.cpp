#include "FuzzSandbox.h"
#include "FuzzTargets.h"

#include "engine/TransportAction.h"
#include "remote/OscDecoder.h"

#include <cmath>
#include <vector>

// A datagram as the OSC thread receives it, through the decoder it uses. Whatever the bytes, a
// command that is accepted must be one the message thread can carry out without further checks of
// its kind and range.
int fuzzOscPacket(const std::uint8_t* data, std::size_t size)
{
    // A copy of exactly `size` bytes, so that the address sanitizer sees any read past the end.
    const std::vector<std::uint8_t> datagram(data, data + size);
    const auto result = OscDecoder::decodePacket(datagram.data(), datagram.size());
    if (result.outcome != OscDecoder::Outcome::accepted)
        return 0;

    const auto& command = result.command;
    switch (command.kind)
    {
        case OscCommand::Kind::action:
            if (command.action < 0 || command.action >= numTransportActions)
                fuzzsandbox::fail("an accepted action that does not exist");
            break;
        case OscCommand::Kind::setAction:
            if ((command.action != TogglePlay && command.action != ToggleLoop &&
                 command.action != ToggleFollowHost) ||
                (command.value != 0 && command.value != 1))
                fuzzsandbox::fail("an accepted setting of an action that cannot be set");
            break;
        case OscCommand::Kind::select:
            if (command.value < 0)
                fuzzsandbox::fail("an accepted row before the first");
            break;
        case OscCommand::Kind::volume:
            if (!std::isfinite(command.number))
                fuzzsandbox::fail("an accepted volume that is no number");
            break;
        case OscCommand::Kind::subscribe:
        case OscCommand::Kind::unsubscribe:
            if (command.value < 0 || command.value > 65535)
                fuzzsandbox::fail("an accepted port that does not exist");
            break;
    }
    return 0;
}
