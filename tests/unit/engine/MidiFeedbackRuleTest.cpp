/*
 * Tests the rule that turns the transport's light states into MIDI feedback. A frame holds one lit
 * flag and one learned binding per light; decide compares the current frame with the previous one,
 * a null previous meaning the first block, and fills the messages to send. Each bound light that
 * changed, or whose binding changed, gets its learned key with the third byte set to 7f when lit
 * and 00 when dark, in light order. Only keys of three bytes that are a controller or a note-on
 * produce a message.
 */
#include "engine/MidiFeedbackRule.h"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <string>

namespace
{
// A binding from its key text ("b0 10 7f"); "" is no binding.
MidiBindingHead binding(const std::string& key)
{
    MidiBindingHead head;
    // An empty key gives no tokens, so the head is left as default-constructed, which these tests
    // treat as unbound.
    const auto bytes = juce::StringArray::fromTokens(juce::String(key), " ", "");
    for (const auto& byte : bytes)
    {
        // Bytes past the array's room are dropped but size still counts them, so a key that is too
        // long keeps its true length and the rule can refuse it.
        if ((size_t)head.size < head.bytes.size())
            head.bytes[(size_t)head.size] = (juce::uint8)byte.getHexValue32();
        ++head.size;
    }
    return head;
}

struct Light
{
    bool lit = false;
    std::string key;
};

// Arguments follow the rule's light order: play, loop, stop mark, host, preview; the static_assert
// fails the build if the light count changes.
MidiFeedbackRule::Frame frame(Light play, Light loop, Light stopMark, Light host, Light preview = {})
{
    MidiFeedbackRule::Frame result;
    const Light lights[] = {play, loop, stopMark, host, preview};
    static_assert(std::size(lights) == (size_t)numFeedbackLights, "one per light");
    for (size_t i = 0; i < (size_t)numFeedbackLights; ++i)
    {
        result.lit[i] = lights[i].lit;
        result.bindings[i] = binding(lights[i].key);
    }
    return result;
}

// The messages as key texts joined by " | ".
std::string decide(const std::optional<MidiFeedbackRule::Frame>& previous, const MidiFeedbackRule::Frame& now)
{
    MidiFeedbackRule::Messages messages;
    // No previous frame is passed as a null pointer, which is how the rule is told this is the
    // first block.
    const auto count = MidiFeedbackRule::decide(previous ? &*previous : nullptr, now, messages);
    juce::StringArray texts;
    for (int i = 0; i < count; ++i)
        texts.add(juce::String::toHexString(messages[(size_t)i].bytes.data(), 3, 1));
    return texts.joinIntoString(" | ").toStdString();
}

struct FeedbackCase
{
    const char* what;
    std::optional<MidiFeedbackRule::Frame> previous;
    MidiFeedbackRule::Frame now;
    std::string expected;
};
} // namespace

TEST(MidiFeedbackRule, SendsEachChangedBoundLightAsItsLearnedMessageWithTheStateInOrder)
{
    const Light playCc{false, "b0 10 7f"};
    const Light playingCc{true, "b0 10 7f"};
    const Light loopNote{false, "91 3c 64"};
    const Light loopingNote{true, "91 3c 64"};
    // The learned value 01 is not what is sent: a lit light sends 7f in the third byte whatever
    // value was learned.
    const Light markedCc{true, "bf 12 01"};
    const Light unmarkedCc{false, "bf 12 01"};
    const Light hostNote{true, "9a 40 7f"};
    const Light none{};

    // The "several change" case shows messages come in the frame's light order, not in the order
    // of the changes; the "learned anew" cases show a new binding sends its state even though the
    // light did not change.
    const FeedbackCase cases[] = {
        {"first block: every bound light, on or off", std::nullopt,
         frame(playingCc, loopNote, none, hostNote), "b0 10 7f | 91 3c 00 | 9a 40 7f"},
        {"first block without bindings", std::nullopt, frame({true, ""}, {true, ""}, none, none), ""},
        {"nothing changed", frame(playingCc, loopNote, markedCc, hostNote),
         frame(playingCc, loopNote, markedCc, hostNote), ""},
        {"play stops", frame(playingCc, loopNote, none, none), frame(playCc, loopNote, none, none),
         "b0 10 00"},
        {"loop goes on (note: velocity 127)", frame(playCc, loopNote, none, none),
         frame(playCc, loopingNote, none, none), "91 3c 7f"},
        {"several change: light order, whatever changed first", frame(playCc, loopNote, unmarkedCc, none),
         frame(playingCc, loopNote, markedCc, {true, "b0 13 7f"}), "b0 10 7f | bf 12 7f | b0 13 7f"},
        {"the preview starts: its light comes last", frame(playingCc, none, none, none, {false, "b0 14 7f"}),
         frame(playingCc, none, none, none, {true, "b0 14 7f"}), "b0 14 7f"},
        {"a change of an unbound light", frame({false, ""}, none, none, none),
         frame({true, ""}, none, none, none), ""},
        {"a binding learned anew tells its state", frame({true, "b0 10 7f"}, none, none, none),
         frame({true, "b0 20 7f"}, none, none, none), "b0 20 7f"},
        {"a binding learned for an unchanged state", frame(playCc, {false, ""}, none, none),
         frame(playCc, loopNote, none, none), "91 3c 00"},
        {"note off, program change, SysEx, pitch bend: nothing to light",
         frame(playCc, loopNote, unmarkedCc, none),
         frame({true, "80 3c 40"}, {true, "c0 05"}, {true, "f0 7e 00 06 01 f7"}, {true, "e0 00 40"}), ""},
        {"a key longer than three bytes that starts like a controller", std::nullopt,
         frame({true, "b0 10 7f b0"}, none, none, none), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decide(c.previous, c.now), c.expected) << c.what;
}
