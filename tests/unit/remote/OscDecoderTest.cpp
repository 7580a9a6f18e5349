/*
 * Checks the OSC decoder at two levels. The table of cases calls OscDecoder::decode with a path
 * and ready-made arguments. It checks the outcome, and for accepted rows also the command's kind,
 * action, value and number. The packet tests build real OSC bytes with liblo through
 * osctest::packet and give them to decodePacket, so the byte reader is tested apart from address
 * matching. Each address appears with its valid argument forms, then with wrong types, counts and
 * ranges, and as near-miss paths; truncated and badly laid-out packets must never be accepted.
 */
#include "remote/OscDecoder.h"
#include "engine/TransportAction.h"

#include "support/OscTestTools.h"

#include <gtest/gtest.h>

#include <lo/lo.h>

#include <cstdlib>
#include <functional>
#include <vector>

// What comes in over OSC, decoded by the address book: every address with its right arguments, and
// the wrong ones (count, type, range) and the malformed packets that must be ignored.
namespace
{
using Kind = OscCommand::Kind;
using Outcome = OscDecoder::Outcome;

// Stores the items in order and leaves count equal to how many were given, so args({{'i', 1},
// {'i', 1}}) has count 2. No call here passes more than two items.
OscDecoder::Arguments args(std::initializer_list<OscDecoder::Argument> items)
{
    OscDecoder::Arguments arguments;
    for (const auto& item : items)
        arguments.items[(size_t)arguments.count++] = item;
    return arguments;
}

// One row of the table. The test reads kind, action, value and number only when outcome is
// accepted, so rejected rows fill them with zeros and Kind::action.
struct Case
{
    const char* path;
    OscDecoder::Arguments arguments;
    Outcome outcome;
    Kind kind;
    int action;
    // The whole number after the decoder's conversion: for goto the wire's 2 becomes 1, for hotcue
    // it repeats the cue number, and for subscribe it is the port.
    int value;
    // Filled only for volume. Integers arrive here as floats too, so 'i' 3 is expected as 3.0f.
    float number;
};

// Lets gtest print a failing parameter as its path and argument count instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Case& c)
{
    return os << c.path << " with " << c.arguments.count << " arguments";
}

class OscDecoderCases : public ::testing::TestWithParam<Case>
{
};

// The accepted rows show how arguments are normalised: 'i', 'f', 'T' and 'F' all turn play into
// setAction with value 0 or 1, while no argument gives a plain toggle action. For hotcue, 'i', 'h'
// and 'd' all select one of the JumpToHotCue actions by number.
const Case cases[] = {
    // Every address, as a controller sends it.
    {"/reelbox/next", args({}), Outcome::accepted, Kind::action, NextTrack, 0, 0.0f},
    {"/reelbox/previous", args({}), Outcome::accepted, Kind::action, PreviousTrack, 0, 0.0f},
    {"/reelbox/play", args({}), Outcome::accepted, Kind::action, TogglePlay, 0, 0.0f},
    {"/reelbox/play", args({{'i', 1}}), Outcome::accepted, Kind::setAction, TogglePlay, 1, 0.0f},
    {"/reelbox/play", args({{'i', 0}}), Outcome::accepted, Kind::setAction, TogglePlay, 0, 0.0f},
    // A touch controller's button sends floats, and some send true and false.
    {"/reelbox/play", args({{'f', 1.0}}), Outcome::accepted, Kind::setAction, TogglePlay, 1, 0.0f},
    {"/reelbox/play", args({{'F', 0.0}}), Outcome::accepted, Kind::setAction, TogglePlay, 0, 0.0f},
    {"/reelbox/loop", args({}), Outcome::accepted, Kind::action, ToggleLoop, 0, 0.0f},
    {"/reelbox/loop", args({{'T', 1.0}}), Outcome::accepted, Kind::setAction, ToggleLoop, 1, 0.0f},
    {"/reelbox/stopmark", args({}), Outcome::accepted, Kind::action, ToggleStopMark, 0, 0.0f},
    {"/reelbox/fadeout", args({}), Outcome::accepted, Kind::action, FadeOutAndStop, 0, 0.0f},
    {"/reelbox/hotcue", args({{'i', 1}}), Outcome::accepted, Kind::action, JumpToHotCue1, 1, 0.0f},
    {"/reelbox/hotcue", args({{'h', 8}}), Outcome::accepted, Kind::action, JumpToHotCue8, 8, 0.0f},
    {"/reelbox/hotcue", args({{'d', 5.0}}), Outcome::accepted, Kind::action, JumpToHotCue5, 5, 0.0f},
    {"/reelbox/segue", args({}), Outcome::accepted, Kind::action, SetSegueAtPosition, 0, 0.0f},
    {"/reelbox/intro", args({}), Outcome::accepted, Kind::action, SetIntroAtPosition, 0, 0.0f},
    {"/reelbox/cue", args({}), Outcome::accepted, Kind::action, JumpToCue, 0, 0.0f},
    {"/reelbox/host", args({}), Outcome::accepted, Kind::action, ToggleFollowHost, 0, 0.0f},
    {"/reelbox/host", args({{'i', 0}}), Outcome::accepted, Kind::setAction, ToggleFollowHost, 0, 0.0f},
    // Rows count from 1 on the wire, from 0 in the playlist.
    {"/reelbox/goto", args({{'i', 2}}), Outcome::accepted, Kind::select, 0, 1, 0.0f},
    {"/reelbox/goto", args({{'i', 1}}), Outcome::accepted, Kind::select, 0, 0, 0.0f},
    {"/reelbox/volume", args({{'f', -6.0}}), Outcome::accepted, Kind::volume, 0, 0, -6.0f},
    {"/reelbox/volume", args({{'i', 3}}), Outcome::accepted, Kind::volume, 0, 0, 3.0f},
    {"/reelbox/subscribe", args({}), Outcome::accepted, Kind::subscribe, 0, 0, 0.0f},
    {"/reelbox/subscribe", args({{'i', 9001}}), Outcome::accepted, Kind::subscribe, 0, 9001, 0.0f},
    {"/reelbox/unsubscribe", args({}), Outcome::accepted, Kind::unsubscribe, 0, 0, 0.0f},

    // Wrong types: text, blobs, nil, a fraction where a whole number is meant.
    {"/reelbox/play", args({{'s', 0}}), Outcome::wrongArguments, Kind::action, 0, 0, 0.0f},
    {"/reelbox/goto", args({{'s', 0}}), Outcome::wrongArguments, Kind::action, 0, 0, 0.0f},
    {"/reelbox/goto", args({{'f', 1.5}}), Outcome::wrongArguments, Kind::action, 0, 0, 0.0f},
    {"/reelbox/volume", args({{'b', 0}}), Outcome::wrongArguments, Kind::action, 0, 0, 0.0f},
    {"/reelbox/volume", args({{'N', 0}}), Outcome::wrongArguments, Kind::action, 0, 0, 0.0f},
    {"/reelbox/volume", args({{'f', std::nan("")}}), Outcome::wrongArguments, Kind::action, 0, 0, 0.0f},
    {"/reelbox/volume", args({{'d', HUGE_VAL}}), Outcome::wrongArguments, Kind::action, 0, 0, 0.0f},
    // Wrong counts.
    {"/reelbox/next", args({{'i', 1}}), Outcome::wrongArguments, Kind::action, 0, 0, 0.0f},
    {"/reelbox/hotcue", args({}), Outcome::wrongArguments, Kind::action, 0, 0, 0.0f},
    {"/reelbox/goto", args({}), Outcome::wrongArguments, Kind::action, 0, 0, 0.0f},
    {"/reelbox/volume", args({}), Outcome::wrongArguments, Kind::action, 0, 0, 0.0f},
    {"/reelbox/play", args({{'i', 1}, {'i', 1}}), Outcome::wrongArguments, Kind::action, 0, 0, 0.0f},
    // Out of range.
    {"/reelbox/hotcue", args({{'i', 0}}), Outcome::wrongArguments, Kind::action, 0, 0, 0.0f},
    {"/reelbox/hotcue", args({{'i', 9}}), Outcome::wrongArguments, Kind::action, 0, 0, 0.0f},
    {"/reelbox/play", args({{'i', 2}}), Outcome::wrongArguments, Kind::action, 0, 0, 0.0f},
    {"/reelbox/play", args({{'i', -1}}), Outcome::wrongArguments, Kind::action, 0, 0, 0.0f},
    {"/reelbox/goto", args({{'i', 0}}), Outcome::wrongArguments, Kind::action, 0, 0, 0.0f},
    {"/reelbox/goto", args({{'h', 1e12}}), Outcome::wrongArguments, Kind::action, 0, 0, 0.0f},
    {"/reelbox/subscribe", args({{'i', 0}}), Outcome::wrongArguments, Kind::action, 0, 0, 0.0f},
    {"/reelbox/subscribe", args({{'i', 65536}}), Outcome::wrongArguments, Kind::action, 0, 0, 0.0f},

    // Unknown addresses: near misses too, since addresses are matched exactly.
    {"/reelbox/Next", args({}), Outcome::unknownAddress, Kind::action, 0, 0, 0.0f},
    {"/reelbox/next/", args({}), Outcome::unknownAddress, Kind::action, 0, 0, 0.0f},
    {"/reelbox/*", args({}), Outcome::unknownAddress, Kind::action, 0, 0, 0.0f},
    {"/reelbox", args({}), Outcome::unknownAddress, Kind::action, 0, 0, 0.0f},
    {"", args({}), Outcome::unknownAddress, Kind::action, 0, 0, 0.0f},
};

TEST_P(OscDecoderCases, DecodesByTheAddressBook)
{
    const auto& c = GetParam();
    const auto result = OscDecoder::decode(c.path, c.arguments);
    // ASSERT stops the row here, so a wrong outcome does not go on to compare fields of a command
    // that was never filled in.
    ASSERT_EQ(result.outcome, c.outcome);
    if (c.outcome != Outcome::accepted)
        return;
    EXPECT_EQ(result.command.kind, c.kind);
    EXPECT_EQ(result.command.action, c.action);
    EXPECT_EQ(result.command.value, c.value);
    // An exact comparison is enough because every expected number in the table (-6, 3, 0) is
    // exactly representable as a float.
    EXPECT_EQ(result.command.number, c.number);
}

// Runs DecodesByTheAddressBook once for each row of cases.
INSTANTIATE_TEST_SUITE_P(OscDecoder, OscDecoderCases, ::testing::ValuesIn(cases));

using osctest::packet;

// liblo writes the bytes, so this test checks that decodePacket reads the standard layout: an
// int32 for the cue number and a double that narrows to -12.5f without loss.
TEST(OscDecoder, ReadsPacketsAsLibloWritesThem)
{
    auto hotCue = packet("/reelbox/hotcue", [](lo_message m) { lo_message_add_int32(m, 4); });
    auto result = OscDecoder::decodePacket(hotCue.data(), hotCue.size());
    ASSERT_EQ(result.outcome, Outcome::accepted);
    EXPECT_EQ(result.command.action, JumpToHotCue4);

    auto volume = packet("/reelbox/volume", [](lo_message m) { lo_message_add_double(m, -12.5); });
    result = OscDecoder::decodePacket(volume.data(), volume.size());
    ASSERT_EQ(result.outcome, Outcome::accepted);
    EXPECT_EQ(result.command.number, -12.5f);

    // A string argument is parsed as a valid message and then rejected for its type. The outcome
    // is wrongArguments, not malformed.
    auto text = packet("/reelbox/goto", [](lo_message m) { lo_message_add_string(m, "2"); });
    EXPECT_EQ(OscDecoder::decodePacket(text.data(), text.size()).outcome, Outcome::wrongArguments);

    // Ten int32 arguments still form a well-formed packet. It is rejected for its argument count,
    // not for its bytes.
    auto many = packet("/reelbox/play",
                       [](lo_message m)
                       {
                           for (int i = 0; i < 10; ++i)
                               lo_message_add_int32(m, 1);
                       });
    EXPECT_EQ(OscDecoder::decodePacket(many.data(), many.size()).outcome, Outcome::wrongArguments);

    // A path outside /reelbox is still a readable message, so it counts as an unknown address.
    auto unknown = packet("/other/play", [](lo_message) {});
    EXPECT_EQ(OscDecoder::decodePacket(unknown.data(), unknown.size()).outcome, Outcome::unknownAddress);
}

TEST(OscDecoder, MalformedPacketsAreNotMessages)
{
    // Each prefix from 0 bytes up to one short of the full length must fail. The test allows any
    // outcome except accepted, because some cuts end inside the address and others inside the
    // argument.
    const auto good = packet("/reelbox/goto", [](lo_message m) { lo_message_add_int32(m, 3); });
    // Every cut of a good packet: the address or the argument runs past the end.
    for (std::size_t size = 0; size < good.size(); ++size)
        EXPECT_NE(OscDecoder::decodePacket(good.data(), size).outcome, Outcome::accepted) << size;

    // The 13 bytes are the characters of /reelbox/next and nothing more. Neither the address's
    // terminator nor any type-tag string fits inside the given length.
    const char noTypeTags[] = "/reelbox/next\0\0\0";
    EXPECT_EQ(OscDecoder::decodePacket(noTypeTags, 13).outcome, Outcome::malformed);
    // The address ends with its null at index 13, and the ',' follows straight after at index 14.
    // OSC pads strings to a multiple of four, so the type tags should start at 16.
    const char unpadded[] = "/reelbox/next\0,\0\0\0";
    EXPECT_EQ(OscDecoder::decodePacket(unpadded, 17).outcome, Outcome::malformed);
    // A bundle header and a time tag of zeros. The check only requires that a bundle is never
    // taken as an accepted message.
    const char bundle[] = "#bundle\0\0\0\0\0\0\0\0\1";
    EXPECT_NE(OscDecoder::decodePacket(bundle, 16).outcome, Outcome::accepted);
    // Does not start with '/', so it cannot be an OSC address at all.
    const char noise[] = {'\xff', '\x00', '\x12', '\x7f', 'a', 'b', 'c', 'd'};
    EXPECT_EQ(OscDecoder::decodePacket(noise, sizeof(noise)).outcome, Outcome::malformed);
}
} // namespace
