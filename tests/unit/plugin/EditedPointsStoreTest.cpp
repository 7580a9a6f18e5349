#include "common/PluginFolder.h"
#include "common/SafeXmlParser.h"
#include "common/StateChunk.h"
#include "plugin/ReelboxProcessor.h"
#include "support/AudioFixtures.h"
#include "support/PluginSandbox.h"
#include "support/PointEditScript.h"

#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// Edited points reach data.xml a moment after the last edit, not only when the instance closes; and
// where a project's state chunk and data.xml disagree about a file's points, the later edit wins.
namespace
{
constexpr double rate = 44100.0;

juce::File writeTrack(const fixtures::TempFolder& folder, const juce::String& name, double seconds = 10.0)
{
    const auto file = folder.file(name);
    EXPECT_TRUE(fixtures::writeAudioFile(file, rate, 2, (juce::int64)(rate * seconds),
                                         fixtures::constant(0.25f), 16));
    return file;
}

juce::String keyOf(const juce::File& file)
{
    return SettingsStore::keyForPath(file.getFullPathName());
}

// data.xml's element for the file, copied, or null.
std::unique_ptr<juce::XmlElement> storedElement(const juce::File& file)
{
    const auto root = SafeXmlParser::parseFile(PluginFolder::getSettingsStoreFile());
    if (root == nullptr)
        return nullptr;
    const auto* element = root->getChildByName(keyOf(file));
    return element != nullptr ? std::make_unique<juce::XmlElement>(*element) : nullptr;
}

// Runs the processor's message-thread work, as its timer does, until data.xml holds `value` in the
// file's `attribute` or the time is up; returns how long that took in milliseconds (or -1).
double serviceUntilStored(ReelboxProcessor& processor, const juce::File& file, const char* attribute,
                          const juce::String& value, double timeoutMs = 6000.0)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    while (juce::Time::getMillisecondCounterHiRes() - start < timeoutMs)
    {
        processor.getEngine().serviceMessageThread();
        if (const auto element = storedElement(file);
            element != nullptr && element->getStringAttribute(attribute) == value)
            return juce::Time::getMillisecondCounterHiRes() - start;
        juce::Thread::sleep(50);
    }
    return -1.0;
}

void restoreChunk(ReelboxProcessor& processor, const juce::String& playlistChildren)
{
    const auto block = StateChunk::wrap("<MYPLUGINSETTINGS><playlist current=\"0\">" + playlistChildren +
                                        "</playlist></MYPLUGINSETTINGS>");
    processor.setStateInformation(block.getData(), (int)block.getSize());
    ASSERT_TRUE(processor.getEngine().waitForRestore());
}

// A host process of its own, started with this process's environment (the sandboxed HOME).
pid_t startPointEditingHost(const juce::File& track, const juce::File& editsMade)
{
    const std::string program = REELBOX_POINT_EDITING_HOST;
    const std::string trackPath = track.getFullPathName().toStdString();
    const std::string markerPath = editsMade.getFullPathName().toStdString();
    char* arguments[] = {const_cast<char*>(program.c_str()), const_cast<char*>(trackPath.c_str()),
                         const_cast<char*>(markerPath.c_str()), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, arguments, environ) != 0)
        return -1;
    return pid;
}
} // namespace

// The user's road: points edited in a host that then crashes. The host is killed with SIGKILL three
// seconds after its last edit, so no destructor runs; data.xml must hold every edit, with its time.
TEST(EditedPointsStore, AKilledHostLeavesEveryEditInDataXml)
{
    ASSERT_TRUE(sandbox::resetPluginFolder());
    fixtures::TempFolder folder;
    const auto track = writeTrack(folder, "edited.wav");
    const auto editsMade = folder.file("edits-made");
    const auto before = juce::Time::currentTimeMillis();

    const auto pid = startPointEditingHost(track, editsMade);
    ASSERT_GT(pid, 0);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    while (!editsMade.existsAsFile() && juce::Time::getMillisecondCounterHiRes() - start < 30000.0)
        juce::Thread::sleep(20);
    const bool edited = editsMade.existsAsFile();
    if (edited)
        juce::Thread::sleep(3000);
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(edited) << "the host never finished its edits";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the host ended on its own";

    const auto element = storedElement(track);
    ASSERT_NE(element, nullptr) << PluginFolder::getSettingsStoreFile().loadFileAsString();
    EXPECT_EQ(element->getStringAttribute("name"), track.getFullPathName());
    for (const auto& edit : pointEditScript::edits)
        EXPECT_EQ(element->getStringAttribute(edit.attribute), edit.text) << edit.attribute;
    const auto editedMs = element->getStringAttribute("edited").getLargeIntValue();
    EXPECT_GE(editedMs, before);
    EXPECT_LE(editedMs, juce::Time::currentTimeMillis());
}

// Two instances share data.xml: each one's edits reach it while both run, neither wipes the other's
// file, and an instance that edited a file earlier does not write its older points over the later
// edit when it saves again or closes.
TEST(EditedPointsStore, TwoInstancesEachWriteTheirEditsAndTheLaterEditStays)
{
    ASSERT_TRUE(sandbox::resetPluginFolder());
    fixtures::TempFolder folder;
    const auto shared = writeTrack(folder, "shared.wav");
    const auto own = writeTrack(folder, "own.wav");

    auto first = std::make_unique<ReelboxProcessor>();
    ReelboxProcessor second;
    first->addFile(shared);
    first->addFile(own);
    second.addFile(shared);

    first->getEntry(0)->setCue(1.5f);
    first->getEntry(1)->setCue(2.5f);
    const auto firstTook = serviceUntilStored(*first, own, "cue", "2.5");
    ASSERT_GE(firstTook, 0.0) << "the first instance's edits never reached data.xml";
    // Not before edits have paused for a while: every edit would otherwise rewrite the file.
    EXPECT_GE(firstTook, 1500.0);
    EXPECT_EQ(storedElement(shared)->getStringAttribute("cue"), "1.5");

    juce::Thread::sleep(5); // a later edit has a later time
    second.getEntry(0)->setCue(3.25f);
    ASSERT_GE(serviceUntilStored(second, shared, "cue", "3.25"), 0.0)
        << "the second instance's edit never arrived";
    EXPECT_EQ(storedElement(own)->getStringAttribute("cue"), "2.5") << "the other file was kept";

    // The first instance still holds 1.5 for the shared file; it writes it nowhere.
    first->getEntry(1)->setLoopEnd(4.0f);
    EXPECT_GE(serviceUntilStored(*first, own, "p2", "4"), 0.0)
        << "the first instance's new edit never arrived";
    EXPECT_EQ(storedElement(shared)->getStringAttribute("cue"), "3.25");
    first.reset();
    EXPECT_EQ(storedElement(shared)->getStringAttribute("cue"), "3.25");
}

// A project reopened: its chunk and data.xml may disagree about a file's points. Where both carry an
// edit time the later one wins; where either has none (a project or a data.xml of the previous
// version), data.xml wins where it knows the file, as it always did.
TEST(EditedPointsStore, TheLaterEditWinsBetweenTheChunkAndDataXml)
{
    struct Case
    {
        const char* name;
        const char* storedEdited; // "" = none
        const char* chunkEdited;  // "" = none
        bool chunkWins;
    };
    const Case cases[] = {
        {"chunk edited later", "1700000000000", "1700000009000", true},
        {"data.xml edited later", "1700000009000", "1700000000000", false},
        {"same time", "1700000000000", "1700000000000", false},
        {"an old chunk", "1700000000000", "", false},
        {"an old data.xml", "", "1700000009000", false},
        {"both old", "", "", false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sandbox::resetPluginFolder());
        fixtures::TempFolder folder;
        const auto track = writeTrack(folder, "reopened.wav");
        const auto edited = [](const char* time)
        { return juce::String(time).isEmpty() ? juce::String() : " edited=\"" + juce::String(time) + "\""; };

        const auto dataFile = PluginFolder::getSettingsStoreFile();
        ASSERT_TRUE(dataFile.getParentDirectory().createDirectory());
        ASSERT_TRUE(dataFile.replaceWithText("<data><" + keyOf(track) + " name=\"" + track.getFullPathName() +
                                             "\" cue=\"1\" p1=\"2\" p2=\"3\" fadein=\"0.5\" fadeout=\"0.75\" "
                                             "hot1=\"4\"" +
                                             edited(c.storedEdited) + "/></data>"));
        {
            ReelboxProcessor processor;
            restoreChunk(processor, "<file name=\"" + track.getFullPathName() +
                                        "\" cue=\"6\" p1=\"7\" p2=\"8\" segue=\"9\"" + edited(c.chunkEdited) +
                                        "/>");
            ASSERT_EQ(processor.getNumEntries(), 1);
            const auto& entry = *processor.getEntry(0);
            EXPECT_FLOAT_EQ(entry.getCue(), c.chunkWins ? 6.0f : 1.0f);
            EXPECT_FLOAT_EQ(entry.getLoopStart(), c.chunkWins ? 7.0f : 2.0f);
            EXPECT_FLOAT_EQ(entry.getLoopEnd(), c.chunkWins ? 8.0f : 3.0f);
            EXPECT_EQ(entry.hasHotCue(1), !c.chunkWins);
            EXPECT_EQ(entry.getSegue() == 9.0f, c.chunkWins);
            // A project carries no fades: data.xml's stay whichever points win.
            EXPECT_FLOAT_EQ(entry.getFadeIn(), 0.5f);
            EXPECT_FLOAT_EQ(entry.getFadeOut(), 0.75f);
        }
        // The winner is what data.xml holds once the instance closed.
        const auto element = storedElement(track);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->getStringAttribute("cue"), juce::String(c.chunkWins ? "6" : "1"));
        EXPECT_EQ(element->getStringAttribute("edited"),
                  juce::String(c.chunkWins ? c.chunkEdited : c.storedEdited));
    }
}

// data.xml as the previous version wrote it (fades, hot cues, loudness, a file no list holds): an
// instance that restores a project over it, plays nothing, edits nothing and runs well past the
// autosave's quiet interval reads every point from it and leaves it byte for byte as it was.
TEST(EditedPointsStore, APreviousVersionDataXmlLoadsAndKeepsItsBytes)
{
    ASSERT_TRUE(sandbox::resetPluginFolder());
    fixtures::TempFolder folder;
    const auto first = writeTrack(folder, "first.wav", 3.0);
    const auto second = writeTrack(folder, "second.wav", 3.0);
    // The elements as that version set their attributes, in its order, written by the same XML
    // writer it used (line breaks, wrapping and all).
    juce::XmlElement root("data");
    const auto addElement = [&root](const juce::String& key, const juce::StringPairArray& attributes)
    {
        auto* element = root.createNewChildElement(key);
        for (const auto& name : attributes.getAllKeys())
            element->setAttribute(name, attributes[name]);
    };
    const auto fileAttributes = [](const juce::File& file, const juce::StringArray& points)
    {
        juce::StringPairArray attributes(false);
        attributes.set("name", file.getFullPathName());
        for (int i = 0; i + 1 < points.size(); i += 2)
            attributes.set(points[i], points[i + 1]);
        attributes.set("lufs", "-23.5");
        attributes.set("truepeak", "-3.25");
        attributes.set("size", juce::String(file.getSize()));
        attributes.set("mtime", juce::String(file.getLastModificationTime().toMilliseconds()));
        return attributes;
    };
    auto firstAttributes =
        fileAttributes(first, {"cue", "0.5", "p1", "0", "p2", "0", "fadein", "0.25", "fadeout", "1"});
    firstAttributes.set("hot2", "1.5");
    firstAttributes.set("segue", "2.75");
    addElement(keyOf(first), firstAttributes);
    addElement(keyOf(second), fileAttributes(second, {"cue", "1.25", "p1", "0.5", "p2", "2"}));
    juce::StringPairArray elsewhere(false);
    elsewhere.set("name", "/gone/elsewhere.wav");
    elsewhere.set("cue", "7");
    elsewhere.set("p1", "0");
    elsewhere.set("p2", "0");
    addElement("0123456789abcdef0123456789abcdef", elsewhere);
    const auto previous = root.toString();

    const auto dataFile = PluginFolder::getSettingsStoreFile();
    ASSERT_TRUE(dataFile.getParentDirectory().createDirectory());
    // As bytes: replaceWithText would turn the writer's line breaks into others.
    ASSERT_TRUE(dataFile.replaceWithData(previous.toRawUTF8(), previous.getNumBytesAsUTF8()));
    {
        ReelboxProcessor processor;
        restoreChunk(processor, "<file name=\"" + first.getFullPathName() +
                                    "\" cue=\"0\" p1=\"0\" p2=\"0\"/>" + "<file name=\"" +
                                    second.getFullPathName() + "\" cue=\"0\" p1=\"0\" p2=\"0\"/>");
        ASSERT_EQ(processor.getNumEntries(), 2);
        EXPECT_FLOAT_EQ(processor.getEntry(0)->getCue(), 0.5f);
        EXPECT_FLOAT_EQ(processor.getEntry(0)->getFadeIn(), 0.25f);
        EXPECT_FLOAT_EQ(processor.getEntry(0)->getHotCue(2), 1.5f);
        EXPECT_FLOAT_EQ(processor.getEntry(0)->getSegue(), 2.75f);
        EXPECT_FLOAT_EQ(processor.getEntry(0)->getLoudness(), -23.5f);
        EXPECT_FLOAT_EQ(processor.getEntry(1)->getLoopEnd(), 2.0f);

        const auto start = juce::Time::getMillisecondCounterHiRes();
        while (juce::Time::getMillisecondCounterHiRes() - start < 2600.0)
        {
            processor.getEngine().serviceMessageThread();
            juce::Thread::sleep(100);
        }
        EXPECT_EQ(dataFile.loadFileAsString(), previous) << "changed while the instance ran";
    }
    EXPECT_EQ(dataFile.loadFileAsString(), previous) << "changed when the instance closed";
}
