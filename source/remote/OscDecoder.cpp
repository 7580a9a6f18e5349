/*
 * Turns an OSC packet into a checked OscCommand. decodePacket deserialises it with liblo and
 * copies each argument's type tag and numeric value; decode then finds the address's row in
 * OscAddresses and checks argument count, type and range against it. Only an accepted Result
 * carries a filled command, whose peer stays empty.
 */
#include "remote/OscDecoder.h"

#include "remote/OscAddresses.h"

#include <lo/lo.h>

#include <cmath>
#include <cstring>

namespace OscDecoder
{
namespace
{
// Reads a Value from wherever liblo put it by copying sizeof(Value) bytes, so the caller must pick
// Value to match the argument's type tag.
template <typename Value>
Value valueAt(const lo_arg* argument) noexcept
{
    Value value{};
    std::memcpy(&value, static_cast<const void*>(argument), sizeof value);
    return value;
}
} // namespace

namespace
{
bool isNumeric(char type)
{
    // These are the OSC tags for int32, int64, float, double, true and false; strings and any
    // other tag fail every numeric row.
    return std::strchr("ihfdTF", type) != nullptr;
}

// A whole number within the row's range, from any numeric tag; false otherwise.
bool wholeNumberOf(const Argument& argument, const OscAddresses::Incoming& row, int& out)
{
    // isfinite runs first, so NaN and infinities never reach the comparisons. For hotcue (1 to 8),
    // 3.0 gives 3, while 3.5 and 9 are refused. The range check comes before the cast, so the
    // value fits in int.
    const auto value = argument.value;
    if (!isNumeric(argument.type) || !std::isfinite(value) || value != std::floor(value) ||
        value < (double)row.lowest || value > (double)row.highest)
        return false;
    out = (int)value;
    return true;
}

Result wrong()
{
    return {Outcome::wrongArguments, {}};
}

Result withArgument(const OscAddresses::Incoming& row, const Argument& argument)
{
    Result result{Outcome::accepted, {}};
    auto& command = result.command;
    command.kind = row.kind;
    command.action = row.action;
    // An f row takes any finite numeric value, with no range check, and narrows it to float.
    if (row.arguments[0] == 'f')
    {
        if (!isNumeric(argument.type) || !std::isfinite(argument.value))
            return wrong();
        command.number = (float)argument.value;
        return result;
    }
    if (!wholeNumberOf(argument, row, command.value))
        return wrong();
    // Optional toggle rows become setAction carrying 0 or 1. Hotcue offsets the action, so
    // argument 3 yields JumpToHotCue1 + 2. Goto's 1-based row becomes 0-based. Subscribe rows keep
    // the port as given.
    if (row.kind == OscCommand::Kind::action && row.argumentsOptional)
        command.kind = OscCommand::Kind::setAction;
    else if (row.kind == OscCommand::Kind::action)
        command.action = row.action + command.value - row.lowest;
    else if (row.kind == OscCommand::Kind::select)
        command.value -= 1;
    return result;
}
} // namespace

Result decode(const char* path, const Arguments& arguments)
{
    const auto* row = OscAddresses::find(path);
    if (row == nullptr)
        return {Outcome::unknownAddress, {}};

    const auto expected = (int)std::strlen(row->arguments);
    // With no arguments, a row that takes none, or may leave them out, is accepted as its plain
    // kind, so play alone toggles; goto alone is refused below.
    if (arguments.count == 0 && (expected == 0 || row->argumentsOptional))
    {
        Result result{Outcome::accepted, {}};
        result.command.kind = row->kind;
        result.command.action = row->action;
        return result;
    }
    // Every row takes at most one argument.
    if (expected != 1 || arguments.count != 1)
        return wrong();
    return withArgument(*row, arguments.items[0]);
}

Result decodePacket(const void* data, std::size_t size)
{
    // liblo reads past neither end; it wants a mutable pointer, but only reads.
    auto* bytes = const_cast<void*>(data);
    int error = 0;
    lo_message message = size > 0 ? lo_message_deserialise(bytes, size, &error) : nullptr;
    if (message == nullptr)
        return {Outcome::malformed, {}};

    // The address is the packet's first string, which the deserialiser has checked.
    const auto* path = static_cast<const char*>(data);
    const auto* types = lo_message_get_types(message);
    auto** argv = lo_message_get_argv(message);
    const auto argc = lo_message_get_argc(message);

    Arguments arguments;
    // Counting at most one past the limit detects an oversized packet without reading its extra
    // arguments. Such a packet gets unknownAddress for an unknown path and wrongArguments
    // otherwise.
    arguments.count = juce::jmin(argc, maxArguments + 1);
    Result result;
    if (arguments.count > maxArguments)
    {
        result = OscAddresses::find(path) != nullptr ? wrong() : Result{Outcome::unknownAddress, {}};
    }
    else
    {
        for (int i = 0; i < arguments.count; ++i)
        {
            auto& argument = arguments.items[(size_t)i];
            argument.type = types[i];
            switch (types[i])
            {
                // liblo's arguments sit in the packet at 4-byte steps, so a 64-bit member of
                // lo_arg may be misaligned: each value is copied out, never read in place.
                case LO_INT32:
                    argument.value = (double)valueAt<juce::int32>(argv[i]);
                    break;
                case LO_INT64:
                    argument.value = (double)valueAt<juce::int64>(argv[i]);
                    break;
                case LO_FLOAT:
                    argument.value = (double)valueAt<float>(argv[i]);
                    break;
                case LO_DOUBLE:
                    argument.value = valueAt<double>(argv[i]);
                    break;
                case LO_TRUE:
                    argument.value = 1.0;
                    break;
                case LO_FALSE:
                    argument.value = 0.0;
                    break;
                default:
                    break;
            }
        }
        result = decode(path, arguments);
    }
    // argv points into the message, so the message is freed only after every value has been copied
    // into arguments.
    lo_message_free(message);
    return result;
}
} // namespace OscDecoder
