/*
 * Tests MidiLearnMap, which keys each MIDI message as lowercase hex text and binds keys to
 * learnable actions by index. Outside learn mode handleMessage reports the action of an exactly
 * matching key; in learn mode, with a target armed by learn, it stores the first message as that
 * target's key, disarms, and acts on nothing. midi.map holds the keys as midi-<action value>
 * attributes, read at construction and written when learn mode ends, at destruction or on save.
 * The engine tests feed messages through render, so the transport shows what was performed.
 */
#include "engine/MidiLearnMap.h"
#include "common/PluginFolder.h"
#include "support/EngineRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace
{
juce::MidiMessage noteOn(juce::uint8 velocity = 100)
{
    // Channel 1, note 60 (3c), velocity 100 (64): key "90 3c 64".
    return juce::MidiMessage::noteOn(1, 60, velocity);
}

juce::MidiMessage controller(int number, int value)
{
    return juce::MidiMessage::controllerEvent(1, number, value);
}

// Builds messages from exact bytes, for forms such as a note-on at velocity 0, active sensing or
// SysEx.
juce::MidiMessage raw(std::initializer_list<juce::uint8> bytes)
{
    const std::vector<juce::uint8> data(bytes);
    return juce::MidiMessage(data.data(), (int)data.size());
}

// The action the map triggers for a message outside learn mode, if any.
std::optional<int> actionFor(MidiLearnMap& map, const juce::MidiMessage& message)
{
    // -1 until handleMessage reports a match; the action is used only when it returns true.
    int action = -1;
    if (map.handleMessage(message, action))
        return action;
    return std::nullopt;
}

} // namespace

//==================================================================================================
struct KeyCase
{
    juce::MidiMessage message;
    const char* key;
};

TEST(MidiKey, IsEveryByteAsLowerCaseHexSeparatedBySingleSpaces)
{
    // The pitch wheel case: channel 16 gives status ef, and 0x2000 splits into a low 7-bit byte 00
    // and a high byte 40.
    const KeyCase cases[] = {
        {noteOn(), "90 3c 64"},
        {controller(16, 127), "b0 10 7f"},
        {juce::MidiMessage::midiClock(), "f8"},
        {juce::MidiMessage::pitchWheel(16, 0x2000), "ef 00 40"},
        {raw({0xf0, 0x7e, 0x7f, 0x06, 0x01, 0xf7}), "f0 7e 7f 06 01 f7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MidiLearnMap::keyForMessage(c.message), c.key);
}

struct MatchCase
{
    const char* name;
    juce::MidiMessage message;
    std::optional<int> action;
};

// midi.map binds controller 16 at 127 to PreviousTrack and the note-on at velocity 100 to TogglePlay.
TEST(MidiBindings, AnswerOnlyTheIdenticalMessage)
{
    fixtures::TempFolder folder;
    const auto file = folder.file("midi.map");
    // Attribute midi-1 is PreviousTrack's and midi-2 TogglePlay's, as the cases below rely on.
    ASSERT_TRUE(file.replaceWithText(R"(<map midi-1="b0 10 7f" midi-2="90 3c 64"/>)"));
    MidiLearnMap map(file);

    // Matching is on the whole key: velocity 99, velocity 0, note-off and channel 2 each change a
    // byte and so match nothing.
    const MatchCase cases[] = {
        {"note-on", noteOn(100), TogglePlay},
        {"velocity 99", noteOn(99), std::nullopt},
        {"note-off", juce::MidiMessage::noteOff(1, 60, (juce::uint8)100), std::nullopt},
        {"note-on at velocity 0", raw({0x90, 0x3c, 0x00}), std::nullopt},
        {"other channel", juce::MidiMessage::noteOn(2, 60, (juce::uint8)100), std::nullopt},
        {"controller 16 at 127", controller(16, 127), PreviousTrack},
        {"controller 16 at 0", controller(16, 0), std::nullopt},
        {"clock", juce::MidiMessage::midiClock(), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(actionFor(map, c.message), c.action) << c.name;
}

struct MapFileCase
{
    const char* name;
    const char* content; // null: no file
    std::optional<int> actionForNoteOn;
    const char* keyOfBinding0;
};

void PrintTo(const MapFileCase& c, std::ostream* os)
{
    *os << c.name;
}

class MidiMapFileTest : public ::testing::TestWithParam<MapFileCase>
{
};

TEST_P(MidiMapFileTest, IsReadAtConstruction)
{
    const auto param = GetParam();
    fixtures::TempFolder folder;
    const auto file = folder.file("midi.map");
    // With no content no file is written, covering a map that has never been saved.
    if (param.content != nullptr)
    {
        ASSERT_TRUE(file.replaceWithText(param.content));
    }

    MidiLearnMap map(file);
    EXPECT_EQ(actionFor(map, noteOn()), param.actionForNoteOn);
    EXPECT_EQ(map.getMessageKey(0), param.keyOfBinding0);
    // Reading a file never arms a target or turns learn mode on.
    EXPECT_EQ(map.getLearnTarget(), -1);
    EXPECT_FALSE(map.isLearning());
}

// The root tag is not checked; keys are kept as written even when they cannot match; with one key
// under two bindings, the lower index, midi-1 (PreviousTrack), answers it and binding 0 stays
// empty.
INSTANTIATE_TEST_SUITE_P(
    Contents, MidiMapFileTest,
    ::testing::Values(
        MapFileCase{"AnyRootTag", R"(<whatever other="x" midi-0="90 3c 64"/>)", NextTrack, "90 3c 64"},
        MapFileCase{"UpperCaseAttributeNameBindsNothing", R"(<map MIDI-0="90 3c 64"/>)", std::nullopt, ""},
        MapFileCase{"UpperCaseKeyNeverMatches", R"(<map midi-0="90 3C 64"/>)", std::nullopt, "90 3C 64"},
        MapFileCase{"TrailingSpaceNeverMatches", R"(<map midi-0="90 3c 64 "/>)", std::nullopt, "90 3c 64 "},
        MapFileCase{"LowerBindingWinsASharedKey", R"(<map midi-3="90 3c 64" midi-1="90 3c 64"/>)",
                    PreviousTrack, ""},
        MapFileCase{"NotXmlBindsNothing", "90 3c 64", std::nullopt, ""},
        MapFileCase{"NoFileBindsNothing", nullptr, std::nullopt, ""}),
    [](const auto& info) { return std::string(info.param.name); });

//==================================================================================================
struct LearnBlockCase
{
    const char* name;
    std::vector<juce::MidiMessage> block;
    const char* learnedKey;
    // False when the learned message is also bound to a lower binding, which then wins.
    bool togglesLoopOnceLearned = true;
};

void PrintTo(const LearnBlockCase& c, std::ostream* os)
{
    *os << c.name;
}

class MidiLearnBlockTest : public ::testing::TestWithParam<LearnBlockCase>
{
};

// Armed for ToggleLoop, the engine stores the first message of the block and acts on none.
TEST_P(MidiLearnBlockTest, StoresTheFirstMessageOfTheBlock)
{
    const auto param = GetParam();
    EngineRig rig(512);
    auto& map = rig.engine.getMidiMap();
    // A bound message before arming, so the block can show that a bound message is stored, not
    // performed, while learning.
    map.setMessageKey(TogglePlay, "90 3c 64");
    map.setLearning(true);
    map.learn(ToggleLoop);

    juce::MidiBuffer midi;
    // Each event at its own sample position keeps the block's order fixed.
    for (size_t i = 0; i < param.block.size(); ++i)
        midi.addEvent(param.block[i], (int)i);
    rig.render(midi);

    EXPECT_EQ(map.getMessageKey(ToggleLoop), param.learnedKey);
    EXPECT_EQ(map.getMessageKey(TogglePlay), "90 3c 64");
    // Learning one message disarms the target.
    EXPECT_EQ(map.getLearnTarget(), -1);
    EXPECT_FALSE(rig.engine.getTransport().looping.load());
    EXPECT_TRUE(rig.engine.getTransport().stopped.load())
        << "a bound message must trigger nothing in learn mode";
    // Activity is flagged for incoming MIDI even though nothing was acted on.
    EXPECT_TRUE(rig.engine.getTransport().midiActivity.load());

    // Once learn mode is off, the learned message toggles loop mode each time it arrives.
    map.setLearning(false);
    if (!param.togglesLoopOnceLearned)
        return;
    auto learned = juce::MidiBuffer();
    // The first message of the block is the one that was learned.
    learned.addEvent(param.block.front(), 0);
    rig.render(learned);
    EXPECT_TRUE(rig.engine.getTransport().looping.load());
    // A second arrival toggles loop back off.
    rig.render(learned);
    EXPECT_FALSE(rig.engine.getTransport().looping.load());
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, MidiLearnBlockTest,
    ::testing::Values(
        LearnBlockCase{"NoteOnBeforeItsNoteOff",
                       {noteOn(99), juce::MidiMessage::noteOff(1, 60, (juce::uint8)64)},
                       "90 3c 63"},
        LearnBlockCase{"ClockByteFirst", {juce::MidiMessage::midiClock(), controller(16, 127)}, "f8"},
        LearnBlockCase{"ActiveSensingFirst", {raw({0xfe}), noteOn(99)}, "fe"},
        LearnBlockCase{
            "BoundMessageIsLearnedNotPerformed", {noteOn(100), controller(16, 127)}, "90 3c 64", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MidiLearn, IdleLearnModeIgnoresEvenBoundMessages)
{
    EngineRig rig(512);
    auto& map = rig.engine.getMidiMap();
    map.setMessageKey(TogglePlay, "90 3c 64");
    map.setLearning(true);
    // Learn mode is on but nothing is armed.
    ASSERT_EQ(map.getLearnTarget(), -1);

    rig.render(EngineRig::midi({noteOn()}));
    // The note-on bound to TogglePlay does not start playback while learn mode is on, even with no
    // target.
    EXPECT_TRUE(rig.engine.getTransport().stopped.load());
    for (int i = 0; i < numLearnableActions; ++i)
        EXPECT_EQ(map.getMessageKey(i), i == TogglePlay ? "90 3c 64" : "") << i;
}

TEST(MidiLearn, ClickOutsideLearnModeArmsNextTrackForLater)
{
    fixtures::TempFolder folder;
    MidiLearnMap map(folder.file("midi.map"));
    // Outside learn mode learn arms NextTrack, not the action asked for.
    map.learn(ToggleLoop);
    EXPECT_EQ(map.getLearnTarget(), NextTrack);

    map.setLearning(true);
    EXPECT_EQ(map.getLearnTarget(), NextTrack) << "switching learn mode keeps the target";
    int action = -1;
    // The first message in learn mode goes to NextTrack, and learning returns false.
    EXPECT_FALSE(map.handleMessage(controller(16, 127), action));
    EXPECT_EQ(map.getMessageKey(NextTrack), "b0 10 7f");
    EXPECT_EQ(map.getMessageKey(ToggleLoop), "");
}

// A learned key and a key set by the message thread replace each other in the order they came, and
// the replaced one no longer triggers anything.
TEST(MidiLearn, LearnedAndSetKeysReplaceEachOtherInOrder)
{
    fixtures::TempFolder folder;
    MidiLearnMap map(folder.file("midi.map"));
    const auto learnToggleLoop = [&map](const juce::MidiMessage& message)
    {
        map.setLearning(true);
        map.learn(ToggleLoop);
        int action = -1;
        EXPECT_FALSE(map.handleMessage(message, action));
    };

    learnToggleLoop(juce::MidiMessage::midiClock());
    // Set after the clock was learned, so the set key replaces the learned one.
    map.setMessageKey(ToggleLoop, "b0 10 7f");
    map.setLearning(false);
    EXPECT_EQ(map.getMessageKey(ToggleLoop), "b0 10 7f");
    EXPECT_EQ(actionFor(map, juce::MidiMessage::midiClock()), std::nullopt);
    EXPECT_EQ(actionFor(map, controller(16, 127)), ToggleLoop);

    learnToggleLoop(noteOn());
    map.setLearning(false);
    EXPECT_EQ(map.getMessageKey(ToggleLoop), "90 3c 64");
    EXPECT_EQ(actionFor(map, controller(16, 127)), std::nullopt);
    EXPECT_EQ(actionFor(map, noteOn()), ToggleLoop);
    // The binding learned last still answers after update().
    map.update();
    EXPECT_EQ(actionFor(map, noteOn()), ToggleLoop);

    // A key in no key format replaces a learned one as well, and is written back as it was given.
    learnToggleLoop(juce::MidiMessage::midiClock());
    map.setMessageKey(ToggleLoop, "90 3C 64");
    map.setLearning(false);
    EXPECT_EQ(map.getMessageKey(ToggleLoop), "90 3C 64");
    EXPECT_EQ(actionFor(map, juce::MidiMessage::midiClock()), std::nullopt);
    // A new map read from the same file shows that ending learn mode wrote the set key unchanged.
    EXPECT_EQ(MidiLearnMap(folder.file("midi.map")).getMessageKey(ToggleLoop), "90 3C 64");
}

//==================================================================================================
TEST(MidiMapFile, LearnedBindingsAreWrittenWhenLearnModeEndsAndReadByTheNextInstance)
{
    const auto file = PluginFolder::getMidiMapFile();
    // XDG_CONFIG_HOME must hold the map file; if it is unset, the "?" default fails startsWith for
    // a full path.
    ASSERT_TRUE(
        file.getFullPathName().startsWith(juce::SystemStats::getEnvironmentVariable("XDG_CONFIG_HOME", "?")))
        << "tests must run in a sandbox";
    {
        EngineRig rig(512);
        auto& map = rig.engine.getMidiMap();
        map.setLearning(true);
        map.learn(PreviousTrack);
        rig.render(EngineRig::midi({controller(16, 127)}));
        EXPECT_FALSE(file.exists()) << "nothing is written while learning";

        map.setLearning(false);
        ASSERT_TRUE(file.existsAsFile());
        const auto xml = juce::XmlDocument::parse(file);
        ASSERT_NE(xml, nullptr);
        EXPECT_EQ(xml->getStringAttribute("midi-1"), "b0 10 7f");
        EXPECT_EQ(xml->getStringAttribute("midi-0"), "");
        // Exactly one file matching *midi* in the folder, the map itself.
        EXPECT_EQ(file.getParentDirectory().getNumberOfChildFiles(juce::File::findFiles, "*midi*"), 1)
            << "no temporary file may be left behind";
    }

    // A new engine reads the map from the plug-in folder at construction.
    ReelboxEngine next;
    EXPECT_EQ(next.getMidiMap().getMessageKey(PreviousTrack), "b0 10 7f");
    int action = -1;
    EXPECT_TRUE(next.getMidiMap().handleMessage(controller(16, 127), action));
    EXPECT_EQ(action, PreviousTrack);
}

TEST(MidiMapFile, IsWrittenAtDestructionAndKeepsKeysItCannotUse)
{
    fixtures::TempFolder folder;
    const auto file = folder.file("plugin folder/midi.map");
    ASSERT_TRUE(file.create());
    ASSERT_TRUE(file.replaceWithText(R"(<map midi-0="90 3C 64"/>)"));
    {
        // Learn mode is never ended here, so the file can only be written when the map is
        // destroyed at the end of the scope.
        MidiLearnMap map(file);
        map.setLearning(true);
        map.learn(TogglePlay);
        int action = -1;
        // The return value is not needed: in learn mode the message is stored, not acted on.
        map.handleMessage(juce::MidiMessage::midiClock(), action);
    }
    MidiLearnMap reread(file);
    EXPECT_EQ(reread.getMessageKey(TogglePlay), "f8");
    // The uppercase key was kept and written back under NextTrack (midi-0), though it can never
    // match.
    EXPECT_EQ(reread.getMessageKey(NextTrack), "90 3C 64");
    EXPECT_EQ(actionFor(reread, juce::MidiMessage::midiClock()), TogglePlay);
}

// midi.map names each binding by its action's value ("midi-<n>"). A map written while there were
// four learnable actions loads the same four bindings; the stop mark's binding is a fifth that is
// written beside them, leaving their text as it was, and read back by the next instance.
TEST(MidiMapFile, AFourBindingMapLoadsAsBeforeAndTheStopMarkBindingRoundTrips)
{
    fixtures::TempFolder folder;
    const auto file = folder.file("midi.map");
    ASSERT_TRUE(
        file.replaceWithText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<midimap midi-0=\"b0 10 7f\" "
                             "midi-1=\"b0 11 7f\" midi-2=\"90 3c 64\" midi-3=\"b0 13 7f\"/>\r\n"));
    const std::pair<juce::MidiMessage, int> fourBindings[] = {{controller(16, 127), NextTrack},
                                                              {controller(17, 127), PreviousTrack},
                                                              {noteOn(), TogglePlay},
                                                              {controller(19, 127), ToggleLoop}};
    const auto stopMarkButton = controller(20, 127);
    {
        MidiLearnMap map(file);
        for (const auto& [message, action] : fourBindings)
            EXPECT_EQ(actionFor(map, message), action) << action;
        EXPECT_EQ(map.getMessageKey(ToggleStopMark), "");
        EXPECT_EQ(actionFor(map, stopMarkButton), std::nullopt);

        // ToggleStopMark is action 4, so its key goes to midi-4.
        map.setMessageKey(ToggleStopMark, "b0 14 7f");
        ASSERT_TRUE(map.save());
    }

    const auto xml = juce::parseXML(file);
    ASSERT_NE(xml, nullptr);
    const char* const oldTexts[] = {"b0 10 7f", "b0 11 7f", "90 3c 64", "b0 13 7f"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(xml->getStringAttribute("midi-" + juce::String(i)), oldTexts[i]) << i;
    EXPECT_EQ(xml->getStringAttribute("midi-4"), "b0 14 7f");

    MidiLearnMap reread(file);
    for (const auto& [message, action] : fourBindings)
        EXPECT_EQ(actionFor(reread, message), action) << action;
    EXPECT_EQ(actionFor(reread, stopMarkButton), ToggleStopMark);
}

// A map written while six actions were learnable (up to FADE) loads the same six bindings; the hot
// cues and the segue and intro sets take the indices after them, leaving the six as they were.
TEST(MidiMapFile, ASixBindingMapLoadsAsBeforeAndTheHotCueBindingsFollowIt)
{
    fixtures::TempFolder folder;
    const auto file = folder.file("midi.map");
    ASSERT_TRUE(file.replaceWithText(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<midimap midi-0=\"b0 10 7f\" midi-1=\"b0 11 7f\" "
        "midi-2=\"90 3c 64\" midi-3=\"b0 13 7f\" midi-4=\"b0 14 7f\" midi-5=\"b0 15 7f\"/>\r\n"));
    const std::pair<juce::MidiMessage, int> sixBindings[] = {{controller(16, 127), NextTrack},
                                                             {controller(17, 127), PreviousTrack},
                                                             {noteOn(), TogglePlay},
                                                             {controller(19, 127), ToggleLoop},
                                                             {controller(20, 127), ToggleStopMark},
                                                             {controller(21, 127), FadeOutAndStop}};
    {
        MidiLearnMap map(file);
        for (const auto& [message, action] : sixBindings)
            EXPECT_EQ(actionFor(map, message), action) << action;
        // Every action from the first hot cue up starts unbound in a six-binding map.
        for (int action = JumpToHotCue1; action < numLearnableActions; ++action)
            EXPECT_EQ(map.getMessageKey(action), "") << action;
        map.setMessageKey(JumpToHotCue1, "b0 30 7f");
        map.setMessageKey(JumpToHotCue8, "b0 37 7f");
        map.setMessageKey(SetIntroAtPosition, "b0 39 7f");
        ASSERT_TRUE(map.save());
    }

    const auto xml = juce::parseXML(file);
    ASSERT_NE(xml, nullptr);
    const char* const oldTexts[] = {"b0 10 7f", "b0 11 7f", "90 3c 64", "b0 13 7f", "b0 14 7f", "b0 15 7f"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(xml->getStringAttribute("midi-" + juce::String(i)), oldTexts[i]) << i;
    EXPECT_EQ(xml->getStringAttribute("midi-6"), "b0 30 7f");
    // JumpToHotCue8 is action 13 and SetIntroAtPosition action 15, hence midi-13 and midi-15.
    EXPECT_EQ(xml->getStringAttribute("midi-13"), "b0 37 7f");
    EXPECT_EQ(xml->getStringAttribute("midi-15"), "b0 39 7f");

    MidiLearnMap reread(file);
    for (const auto& [message, action] : sixBindings)
        EXPECT_EQ(actionFor(reread, message), action) << action;
    // Controllers 48, 55 and 57 are 30, 37 and 39 in hex, the keys set above.
    EXPECT_EQ(actionFor(reread, controller(48, 127)), JumpToHotCue1);
    EXPECT_EQ(actionFor(reread, controller(55, 127)), JumpToHotCue8);
    EXPECT_EQ(actionFor(reread, controller(57, 127)), SetIntroAtPosition);
}

TEST(MidiMapFile, IsNotCreatedWhenNothingWasLearned)
{
    // juce::File::deleteFile also returns true when there was no file, so this passes on a fresh
    // sandbox.
    ASSERT_TRUE(PluginFolder::getMidiMapFile().deleteFile());
    {
        ReelboxEngine engine;
        engine.getMidiMap().setLearning(true);
        engine.getMidiMap().setLearning(false);
    }
    // Turning learn mode on and off with nothing learned leaves no file.
    EXPECT_FALSE(PluginFolder::getMidiMapFile().exists());
}

//==================================================================================================
namespace
{
// A SysEx of the given total size (F0 ... F7) whose data bytes differ from one size to another.
std::vector<juce::uint8> sysExOfSize(int size)
{
    std::vector<juce::uint8> bytes((size_t)size);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = (juce::uint8)((i * 5 + (size_t)size) % 128);
    bytes.front() = 0xf0;
    bytes.back() = 0xf7;
    return bytes;
}

juce::MidiBuffer bufferWith(const std::vector<juce::uint8>& bytes)
{
    juce::MidiBuffer midi;
    // The whole SysEx goes in as one event at sample 0.
    midi.addEvent(bytes.data(), (int)bytes.size(), 0);
    return midi;
}

struct LearnSizeCase
{
    int size;
    bool learned;
};

void PrintTo(const LearnSizeCase& c, std::ostream* os)
{
    *os << c.size << " bytes";
}

class MidiLearnSize : public ::testing::TestWithParam<LearnSizeCase>
{
};
} // namespace

TEST_P(MidiLearnSize, LearnsUpToTheMaximumAndLeavesTheBindingArmedWithAReasonBeyond)
{
    const auto [size, learned] = GetParam();
    fixtures::TempFolder folder;
    MidiLearnMap map(folder.file("midi.map"));
    map.setLearning(true);
    map.learn(NextTrack);
    const auto bytes = sysExOfSize(size);
    int action = -1;
    // The raw-bytes overload takes the message without a juce::MidiMessage; in learn mode it
    // returns false whether or not the message is learned.
    EXPECT_FALSE(map.handleMessage(bytes.data(), size, action));

    if (learned)
    {
        EXPECT_EQ(map.getLearnTarget(), -1);
        EXPECT_EQ(map.getRejectedLearnSize(), 0);
        map.setLearning(false);
        // The key is every byte of the SysEx in hex, like any other message.
        EXPECT_EQ(map.getMessageKey(NextTrack), juce::String::toHexString(bytes.data(), size, 1));
        EXPECT_EQ(actionFor(map, juce::MidiMessage(bytes.data(), size)), NextTrack);
        // One byte fewer is another message.
        EXPECT_EQ(actionFor(map, juce::MidiMessage(bytes.data(), size - 1)), std::nullopt);
        return;
    }

    // Never cut short: a prefix would bind a message the controller does not send.
    EXPECT_EQ(map.getLearnTarget(), NextTrack) << "the binding stays armed";
    EXPECT_EQ(map.getRejectedLearnSize(), size);
    EXPECT_EQ(map.getMessageKey(NextTrack), "");

    // The next message that fits is learned and the reason goes away.
    EXPECT_FALSE(map.handleMessage(controller(16, 127), action));
    EXPECT_EQ(map.getRejectedLearnSize(), 0);
    EXPECT_EQ(map.getMessageKey(NextTrack), "b0 10 7f");
}

INSTANTIATE_TEST_SUITE_P(SysEx, MidiLearnSize,
                         ::testing::Values(LearnSizeCase{17, true}, LearnSizeCase{40, true},
                                           LearnSizeCase{MidiLearnMap::maxKeyBytes, true},
                                           LearnSizeCase{MidiLearnMap::maxKeyBytes + 1, false},
                                           LearnSizeCase{4096, false}));

TEST(MidiMapFile, ALearnedSysExIsWrittenAsItsKeyAndTriggersTheActionInTheNextInstance)
{
    const auto sysEx = sysExOfSize(40);
    const auto key = juce::String::toHexString(sysEx.data(), (int)sysEx.size(), 1);
    // 40 two-digit hex bytes plus 39 separating spaces give 119 characters.
    ASSERT_EQ(key.length(), 40 * 3 - 1);
    const auto file = PluginFolder::getMidiMapFile();
    {
        EngineRig rig(512);
        rig.engine.getMidiMap().setLearning(true);
        rig.engine.getMidiMap().learn(ToggleLoop);
        rig.render(bufferWith(sysEx));
        EXPECT_FALSE(rig.engine.getTransport().looping.load()) << "a learned message does not act";
        rig.engine.getMidiMap().setLearning(false);

        juce::MemoryBlock written;
        ASSERT_TRUE(file.loadFileAsData(written));
        // ToggleLoop is action 3, so the key is written as midi-3.
        EXPECT_TRUE(written.toString().contains("midi-3=\"" + key + "\"")) << written.toString();
    }

    ReelboxEngine next;
    const ReelboxEngine::HostBlock bounce{44100.0f, false, nullptr};
    juce::AudioBuffer<float> buffer(2, 512);
    const auto midi = bufferWith(sysEx);
    // The first render toggles loop on and the second off, so the key read back from the file
    // triggers ToggleLoop.
    next.render(buffer, midi, bounce);
    EXPECT_TRUE(next.getTransport().looping.load());
    next.render(buffer, midi, bounce);
    EXPECT_FALSE(next.getTransport().looping.load());

    // The same bytes but one is another message.
    auto other = sysEx;
    // Flipping the low bit of byte 20, a data byte, keeps it below 0x80 and the length unchanged,
    // yet makes a different key that triggers nothing.
    other[20] ^= 1;
    next.render(buffer, bufferWith(other), bounce);
    EXPECT_FALSE(next.getTransport().looping.load());
}
