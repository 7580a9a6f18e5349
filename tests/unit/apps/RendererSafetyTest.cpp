// The renderer with awkward files, bad arguments and interruptions, run as a user runs it.
#include "RendererProcess.h"
#include "common/PluginFolder.h"
#include "media/SettingsStore.h"
#include "support/AudioFixtures.h"
#include "support/FileFixtures.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Counts the lines that begin with start, so a message given twice counts as 2.
int countLines(const juce::String& text, const juce::String& start)
{
    int count = 0;
    for (const auto& line : juce::StringArray::fromLines(text))
        count += line.startsWith(start) ? 1 : 0;
    return count;
}
} // namespace

// Each case gives as output a path that leads to an input; the renderer must exit with 2, print
// one error and leave every file and name in the folder as it was.
TEST(RendererSafety, RefusesAnOutputThatIsAnInputAndWritesNothing)
{
    fixtures::TempFolder folder;
    const auto victim = folder.file("victim.wav");
    ASSERT_TRUE(fixtures::writeAudioFile(victim, 44100.0, 2, 4410, fixtures::sine(440.0, 44100.0)));
    // The victim carries tags, so a change to its metadata would also change its bytes.
    ASSERT_TRUE(fixtures::writeTags(victim, "Victim", "Someone"));
    const auto show = fixtures::writePlaylist(folder.file("show.xml"), {victim.getFullPathName()});
    ASSERT_TRUE(victim.createSymbolicLink(folder.file("link.wav"), true));
    // A hard link is the same file under another name, so comparing paths alone cannot catch it.
    ASSERT_EQ(
        link(victim.getFullPathName().toRawUTF8(), folder.file("hard.wav").getFullPathName().toRawUTF8()), 0);
    const auto victimBytes = fixtures::bytesOf(victim);
    const auto showBytes = fixtures::bytesOf(show);
    // The names before the runs, so a leftover temporary or output file shows up.
    const auto before = fixtures::fileNamesIn(folder.folder);

    struct Case
    {
        const char* name;
        juce::StringArray arguments;
    };
    const Case cases[] = {
        {"the input itself", {victim.getFullPathName(), "-o", victim.getFullPathName(), "--rate", "22050"}},
        {"a relative spelling",
         {victim.getFullPathName(), "-o", folder.folder.getFullPathName() + "/./victim.wav"}},
        {"a link to the input", {victim.getFullPathName(), "-o", folder.file("link.wav").getFullPathName()}},
        {"a hard link to the input",
         {victim.getFullPathName(), "-o", folder.file("hard.wav").getFullPathName()}},
        {"the playlist file", {show.getFullPathName(), "-o", show.getFullPathName()}},
        {"an entry of the playlist", {show.getFullPathName(), "-o", victim.getFullPathName()}},
        {"the second of several inputs",
         {folder.file("missing.wav").getFullPathName(), victim.getFullPathName(), "-o",
          victim.getFullPathName()}},
    };
    for (const auto& c : cases)
    {
        const auto run = runRenderer(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.name << ": " << run.output;
        // Exactly one such line: the error is given once, not once per check.
        EXPECT_EQ(countLines(run.output, "reelbox-render: error: the output "), 1)
            << c.name << ": " << run.output;
        EXPECT_TRUE(run.output.contains("is the input")) << c.name << ": " << run.output;
        EXPECT_EQ(fixtures::bytesOf(victim), victimBytes) << c.name;
        EXPECT_EQ(fixtures::bytesOf(show), showBytes) << c.name;
        EXPECT_EQ(fixtures::fileNamesIn(folder.folder), before) << c.name;
    }
}

// FIFOs and devices, given by name, found in a folder or given as the playlist, must be skipped or
// refused without opening them, which with no writer or no end could block the renderer.
TEST(RendererSafety, NeverOpensAFifoOrADevice)
{
    fixtures::TempFolder folder;
    const auto good = folder.file("album/good.wav");
    ASSERT_TRUE(good.getParentDirectory().createDirectory());
    ASSERT_TRUE(fixtures::writeAudioFile(good, 44100.0, 1, 4410, fixtures::constant(0.5f)));
    const auto fifo = folder.file("fifo.wav");
    const auto fifoInFolder = folder.file("album/fifo.wav");
    ASSERT_EQ(mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ(mkfifo(fifoInFolder.getFullPathName().toRawUTF8(), 0600), 0);
    const auto fifoPlaylist = folder.file("fifo.xml");
    ASSERT_EQ(mkfifo(fifoPlaylist.getFullPathName().toRawUTF8(), 0600), 0);
    const auto output = folder.file("out.wav");

    struct Case
    {
        const char* name;
        juce::StringArray inputs;
        int exitCode;
        juce::String expected;
    };
    const Case cases[] = {
        {"a FIFO given by name",
         {fifo.getFullPathName(), good.getFullPathName()},
         0,
         "skipped: " + fifo.getFullPathName() + " (not a regular file)"},
        {"a FIFO in a scanned folder",
         {good.getParentDirectory().getFullPathName()},
         0,
         "skipped: " + fifoInFolder.getFullPathName() + " (not a regular file)"},
        {"a device", {"/dev/zero", good.getFullPathName()}, 0, "skipped: /dev/zero (not a regular file)"},
        {"only a FIFO",
         {fifo.getFullPathName()},
         1,
         "skipped: " + fifo.getFullPathName() + " (not a regular file)"},
        {"a FIFO as the playlist", {fifoPlaylist.getFullPathName()}, 2, "playlist is not a regular file"},
    };
    for (const auto& c : cases)
    {
        auto arguments = c.inputs;
        arguments.addArray({"-o", output.getFullPathName()});
        // Run directly so that a hang shows as a 20 s timeout with the output so far.
        RendererProcess process(arguments);
        ASSERT_TRUE(process.waitForExit(20000)) << c.name << " hangs: " << process.output();
        EXPECT_EQ(process.exitCode(), c.exitCode) << c.name << ": " << process.output();
        EXPECT_TRUE(process.output().contains(c.expected)) << c.name << ": " << process.output();
        output.deleteFile();
    }
}

// SIGINT and SIGTERM must end a long render with status 128 + the signal and leave no partial
// file.
TEST(RendererSafety, StopsOnSigintAndSigtermWithTheirStatusAndNoFileLeft)
{
    fixtures::TempFolder folder;
    const auto track = folder.file("long.wav");
    ASSERT_TRUE(fixtures::writeAudioFile(track, 44100.0, 2, 44100, fixtures::constant(0.25f)));
    const auto output = folder.file("out.wav");

    for (const auto signal : {SIGINT, SIGTERM})
    {
        // Ten hours of output: only the signal ends this in time.
        RendererProcess process(
            {track.getFullPathName(), "--loop", "--max-duration", "36000", "-o", output.getFullPathName()});
        // The signal is sent only after "rendered" appears, so it arrives mid-render.
        ASSERT_TRUE(process.waitForOutput("rendered", 20000)) << process.output();
        process.sendSignal(signal);
        ASSERT_TRUE(process.waitForExit(10000)) << "signal " << signal << " ignored";
        // SIGINT (2) must give 130 and SIGTERM (15) 143.
        EXPECT_EQ(process.exitCode(), 128 + signal) << process.output();
        EXPECT_TRUE(process.output().contains("no output written")) << process.output();
        // Only the input may remain: no output and no hidden partial file.
        EXPECT_EQ(fixtures::fileNamesIn(folder.folder), juce::StringArray({"long.wav"})) << signal;
    }
}

// Rendering reads the settings store but must not create, rewrite or move it, whether it is
// absent, valid or damaged.
TEST(RendererSafety, LeavesTheSettingsStoreAsItIs)
{
    fixtures::TempFolder folder;
    const auto track = folder.file("track.wav");
    ASSERT_TRUE(fixtures::writeAudioFile(track, 44100.0, 1, 4410, fixtures::constant(0.5f)));
    const auto store = PluginFolder::getSettingsStoreFile();
    const auto movedAside = store.getSiblingFile(store.getFileName() + ".bad");
    const auto output = folder.file("out.wav");

    // A store that holds another file's points, and one that does not parse next to an earlier
    // damaged one whose points must survive.
    SettingsStore other;
    other.store(SettingsStore::keyForPath("/music/other.wav"), "/music/other.wav", {1.5f, 2.0f, 3.0f});
    // The valid store's text as written by SettingsStore itself.
    const juce::String validStore = [&other]
    {
        juce::MemoryOutputStream text;
        other.getRoot().writeTo(text);
        return text.toString();
    }();

    struct Case
    {
        const char* name;
        std::optional<juce::String> storeText;
        std::optional<juce::String> earlierBad;
        bool warnsOfDamage;
    };
    const Case cases[] = {
        {"no store", std::nullopt, std::nullopt, false},
        {"a store without this file", validStore, std::nullopt, false},
        {"a damaged store", juce::String("<data><abc cue=\"1"), juce::String("<data><old cue=\"7\"/></data>"),
         true},
    };
    for (const auto& c : cases)
    {
        // Each case starts with no store folder at all.
        store.getParentDirectory().deleteRecursively();
        if (c.storeText.has_value())
        {
            ASSERT_TRUE(store.getParentDirectory().createDirectory());
            ASSERT_TRUE(store.replaceWithText(*c.storeText));
        }
        if (c.earlierBad.has_value())
        {
            ASSERT_TRUE(movedAside.replaceWithText(*c.earlierBad));
        }
        // The store folder's names before the run, so a file added beside the store shows up.
        const auto storeFolderBefore = store.getParentDirectory().exists()
                                           ? fixtures::fileNamesIn(store.getParentDirectory())
                                           : juce::StringArray();

        const auto run = runRenderer({track.getFullPathName(), "-o", output.getFullPathName()});
        EXPECT_EQ(run.exitCode, 0) << c.name << ": " << run.output;
        EXPECT_EQ(run.output.contains("settings store does not parse"), c.warnsOfDamage)
            << c.name << run.output;
        // The store exists afterwards only when it existed before: not created and not moved
        // aside.
        EXPECT_EQ(store.existsAsFile(), c.storeText.has_value()) << c.name;
        if (c.storeText.has_value())
        {
            EXPECT_EQ(store.loadFileAsString(), *c.storeText) << c.name;
        }
        if (c.earlierBad.has_value())
        {
            EXPECT_EQ(movedAside.loadFileAsString(), *c.earlierBad) << c.name;
        }
        if (store.getParentDirectory().exists())
        {
            EXPECT_EQ(fixtures::fileNamesIn(store.getParentDirectory()), storeFolderBefore) << c.name;
        }
    }
}
