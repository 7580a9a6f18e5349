// The plug-in's settings folder (data.xml, midi.map and their backups) as the renderer meets it: never
// an output, and never waited on, whatever stands in a settings file's place.
#include "FileState.h"
#include "RendererProcess.h"
#include "common/PluginFolder.h"
#include "media/SettingsStore.h"
#include "render/RenderMarker.h"
#include "support/AudioFixtures.h"
#include "support/FileFixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace
{
// The settings folder is the store file's parent, so these tests follow wherever PluginFolder
// places data.xml.
juce::File settingsFolder()
{
    return PluginFolder::getSettingsStoreFile().getParentDirectory();
}

// A store with one file's points, as the plug-in writes it, and a MIDI map beside it.
void writeSettings()
{
    // The folder is wiped first so that every case starts from the same files. An ASSERT here
    // returns only from this helper, so a caller goes on even after a failed setup.
    settingsFolder().deleteRecursively();
    ASSERT_TRUE(settingsFolder().createDirectory());
    SettingsStore store;
    store.store(SettingsStore::keyForPath("/music/a.wav"), "/music/a.wav", {1.5f, 2.0f, 3.0f});
    ASSERT_TRUE(store.save(PluginFolder::getSettingsStoreFile()));
    ASSERT_TRUE(PluginFolder::getMidiMapFile().replaceWithText("<midimap midi-0=\"90 3c 7f\"/>"));
    // A backup whose XML is cut off mid-tag. With the store and the MIDI map, the folder then
    // holds three kinds of file that the renderer must leave as they are.
    ASSERT_TRUE(settingsFolder().getChildFile("data.xml.bad-20240101-000000").replaceWithText("<data><a"));
}

// Lists each entry of the folder, files and directories alike but not recursing, as "name: state".
// The list is sorted, so two listings compare equal when names and FileState values match,
// whatever order the iterator gives.
juce::StringArray statesOfSettings()
{
    juce::StringArray states;
    for (const auto& entry :
         juce::RangedDirectoryIterator(settingsFolder(), false, "*", juce::File::findFilesAndDirectories))
    {
        std::ostringstream text;
        text << entry.getFile().getFileName() << ": " << FileState::of(entry.getFile());
        states.add(text.str());
    }
    states.sort(false);
    return states;
}
} // namespace

TEST(RendererSettingsFiles, NeverWritesIntoTheSettingsFolder)
{
    fixtures::TempFolder folder;
    const auto track = folder.file("track.wav");
    ASSERT_TRUE(fixtures::writeAudioFile(track, 44100.0, 1, 4410, fixtures::constant(0.5f)));
    writeSettings();
    // The link lives in the temp folder and points at the settings folder. One case can then name
    // data.xml by a path that does not begin with the settings folder's own path.
    ASSERT_TRUE(settingsFolder().createSymbolicLink(folder.file("settings-link"), true));
    // One snapshot serves every case. A write by any earlier case would also show up as a mismatch
    // in each later one.
    const auto before = statesOfSettings();

    struct Case
    {
        const char* name;
        juce::File output;
    };
    // Each output lies in the settings folder: existing files, a new name, or the store reached
    // through the link.
    const Case cases[] = {
        {"the settings store", PluginFolder::getSettingsStoreFile()},
        {"the MIDI map", PluginFolder::getMidiMapFile()},
        {"a damaged store's backup", settingsFolder().getChildFile("data.xml.bad-20240101-000000")},
        {"a new file there", settingsFolder().getChildFile("render.wav")},
        {"the store through a link to the folder", folder.file("settings-link/data.xml")},
    };
    for (const auto& c : cases)
    {
        const auto run = runRenderer({track.getFullPathName(), "-o", c.output.getFullPathName()});
        // Refusal means exit code 2, a message naming the settings folder, and a folder listing
        // identical to the snapshot.
        EXPECT_EQ(run.exitCode, 2) << c.name << ": " << run.output;
        EXPECT_TRUE(run.output.contains("is in the plug-in's settings folder"))
            << c.name << ": " << run.output;
        EXPECT_EQ(statesOfSettings(), before) << c.name;
    }
}

TEST(RendererSettingsFiles, NeitherWaitsOnNorReplacesWhatStandsInPlaceOfASettingsFile)
{
    fixtures::TempFolder folder;
    const auto track = folder.file("track.wav");
    ASSERT_TRUE(fixtures::writeAudioFile(track, 44100.0, 1, 4410, fixtures::constant(0.5f)));
    const auto output = folder.file("out.wav");

    // What is put where a settings file would be. Only the folder kind is a directory; the rest
    // are nodes that would block or stream without end if opened and read naively.
    enum class Node
    {
        fifo,
        folder,
        device,
        deviceLink
    };
    struct Case
    {
        const char* name;
        juce::File place;
        Node node;
        bool warnsOfTheStore;
    };
    // warnsOfTheStore is true only for data.xml. A store that cannot be read as a file is reported
    // as not parsing, while an unreadable midi.map gives no such warning.
    std::vector<Case> cases = {
        {"a FIFO named midi.map", PluginFolder::getMidiMapFile(), Node::fifo, false},
        {"a FIFO named data.xml", PluginFolder::getSettingsStoreFile(), Node::fifo, true},
        {"a folder named data.xml", PluginFolder::getSettingsStoreFile(), Node::folder, true},
        // A link needs no privilege, unlike a device node.
        {"a link to a device named data.xml", PluginFolder::getSettingsStoreFile(), Node::deviceLink, true},
        {"a link to a device named midi.map", PluginFolder::getMidiMapFile(), Node::deviceLink, false},
    };
    // mknod of a character device needs root, so the device cases are added only when the
    // effective user id is 0.
    if (geteuid() == 0)
    {
        cases.push_back(
            {"a device named data.xml", PluginFolder::getSettingsStoreFile(), Node::device, true});
        cases.push_back({"a device named midi.map", PluginFolder::getMidiMapFile(), Node::device, false});
    }

    for (const auto& c : cases)
    {
        // The settings are rewritten for every case because the previous case left a node in place
        // of one file.
        writeSettings();
        // Removes the regular file just written so that the node can take its name.
        c.place.deleteFile();
        const auto path = c.place.getFullPathName().toRawUTF8();
        if (c.node == Node::fifo)
            ASSERT_EQ(mkfifo(path, 0644), 0) << c.name;
        else if (c.node == Node::folder)
            ASSERT_TRUE(c.place.createDirectory()) << c.name;
        else if (c.node == Node::deviceLink)
            ASSERT_EQ(symlink("/dev/zero", path), 0) << c.name;
        else
            ASSERT_EQ(mknod(path, S_IFCHR | 0666, makedev(1, 5)), 0) << c.name; // as /dev/zero
        // The snapshot is taken after the node exists. The node itself is part of the baseline and
        // must come through unchanged, neither removed nor replaced.
        const auto before = statesOfSettings();

        // A RendererProcess is used here rather than runRenderer, so a renderer stuck on the node
        // shows as waitForExit failing after 30 s. Opening a FIFO for reading blocks until a
        // writer appears, for example.
        RendererProcess process({track.getFullPathName(), "-o", output.getFullPathName()});
        ASSERT_TRUE(process.waitForExit(30000)) << c.name << " hangs: " << process.output();
        // The render must still succeed with exit code 0, whatever stands in the settings file's
        // place.
        EXPECT_EQ(process.exitCode(), 0) << c.name << ": " << process.output();
        EXPECT_EQ(process.output().contains("settings store does not parse"), c.warnsOfTheStore)
            << c.name << ": " << process.output();
        // The output must be a real render, checked through RenderMarker::isOurRender, not merely
        // some file at that path.
        EXPECT_TRUE(RenderMarker::isOurRender(output)) << c.name;
        EXPECT_EQ(statesOfSettings(), before) << c.name;
        // Deleted so that the next case's render check sees only its own output.
        output.deleteFile();
    }
    // Removes the nodes and settings so that later tests do not meet them.
    settingsFolder().deleteRecursively();
}
