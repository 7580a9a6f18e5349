// Where the renderer may put its output: never over a track or a user's file in a folder it plays,
// never over anything but a regular file, never over a file the user could not write; and a file
// it does replace keeps its mode and owner.
#include "FileState.h"
#include "RendererProcess.h"
#include "render/RenderMarker.h"
#include "support/AudioFixtures.h"
#include "support/FileFixtures.h"

#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace
{
// Every file below the folder (links not followed) with its state.
std::map<juce::String, FileState> statesBelow(const juce::File& folder)
{
    // Keyed by the path relative to the folder, so two snapshots of the same folder compare entry
    // by entry with ==.
    std::map<juce::String, FileState> states;
    // Hidden files too: the renderer's temporary is one.
    for (const auto& entry :
         juce::RangedDirectoryIterator(folder, true, "*", juce::File::findFilesAndDirectories))
        states[entry.getFile().getRelativePathFrom(folder)] = FileState::of(entry.getFile());
    return states;
}

// Creates the parent folder first, so a track like sub/d.wav can be written; each track is 4410
// frames (0.1 s) at one level.
bool writeTrack(const juce::File& file, float level)
{
    return file.getParentDirectory().createDirectory() &&
           fixtures::writeAudioFile(file, 44100.0, 1, 4410, fixtures::constant(level));
}
} // namespace

// Each case plays a folder, or a link to one, and aims the output at a file that the scan reaches
// or that shares a track's inode. The renderer must exit with 2, name the output in its error, and
// leave every entry below the temporary folder as it was, a hidden temporary included.
TEST(RendererOutputTarget, NeverReplacesAFileOfAScannedFolderThatIsNotAnEarlierRender)
{
    fixtures::TempFolder folder;
    const auto music = folder.file("music");
    const auto other = folder.file("other");
    ASSERT_TRUE(writeTrack(music.getChildFile("a.wav"), 0.1f));
    ASSERT_TRUE(writeTrack(music.getChildFile("b.wav"), 0.2f));
    ASSERT_TRUE(writeTrack(music.getChildFile("sub/d.wav"), 0.3f));
    ASSERT_TRUE(music.getChildFile("notes.txt").replaceWithText("the set list"));
    ASSERT_TRUE(writeTrack(other.getChildFile("c.wav"), 0.4f));
    // A folder linked into the scanned one, a link to the scanned folder, a hard link outside.
    ASSERT_TRUE(other.createSymbolicLink(music.getChildFile("linked"), true));
    ASSERT_TRUE(music.createSymbolicLink(folder.file("music-link"), true));
    // POSIX link() makes the hard link and returns 0 on success.
    ASSERT_EQ(link(music.getChildFile("a.wav").getFullPathName().toRawUTF8(),
                   folder.file("hard.wav").getFullPathName().toRawUTF8()),
              0);
    // Taken after all setup, so the comparison after each case covers the links as well as the
    // files.
    const auto before = statesBelow(folder.folder);

    struct Case
    {
        const char* name;
        juce::String input;
        juce::String output;
    };
    const Case cases[] = {
        {"a track of the folder", "music", "music/a.wav"},
        {"a track of a subfolder", "music", "music/sub/d.wav"},
        {"a file of the folder that is no track", "music", "music/notes.txt"},
        {"a track of a folder linked into it", "music", "other/c.wav"},
        {"a track of the folder reached through a link", "music-link", "music/b.wav"},
        {"a hard link to a track, outside the folder", "music", "hard.wav"},
    };
    for (const auto& c : cases)
    {
        const auto run = runRenderer({folder.file(c.input).getFullPathName(), "-o",
                                      folder.file(c.output).getFullPathName(), "--gap", "0"});
        EXPECT_EQ(run.exitCode, 2) << c.name << ": " << run.output;
        EXPECT_TRUE(run.output.contains("reelbox-render: error: the output " +
                                        folder.file(c.output).getFullPathName()))
            << c.name << ": " << run.output;
        // Nothing below the folder may be created, removed or changed by a refused run.
        EXPECT_EQ(statesBelow(folder.folder), before) << c.name;
    }
}

// The first run creates mix.wav inside the folder it plays. The second run scans that folder with
// mix.wav in it: the file must not appear as a played path in the JSON, and it must be replaced
// again as the renderer's own render rather than refused.
TEST(RendererOutputTarget, ReplacesItsOwnEarlierRenderInTheFolderItPlaysWithoutPlayingIt)
{
    fixtures::TempFolder folder;
    const auto music = folder.file("music");
    ASSERT_TRUE(writeTrack(music.getChildFile("a.wav"), 0.1f));
    ASSERT_TRUE(writeTrack(music.getChildFile("b.wav"), 0.2f));
    const auto mix = music.getChildFile("mix.wav");

    for (int run = 0; run < 2; ++run)
    {
        const auto rendered = runRenderer({music.getFullPathName(), "-o", mix.getFullPathName(), "--json"});
        ASSERT_EQ(rendered.exitCode, 0) << "run " << run << ": " << rendered.output;
        // Matches the JSON text for a path entry naming the output.
        EXPECT_FALSE(rendered.output.contains("\"path\": \"" + mix.getFullPathName()))
            << "run " << run << " played its own output: " << rendered.output;
        EXPECT_TRUE(RenderMarker::isOurRender(mix)) << "run " << run;
    }
}

// Opening a FIFO for writing blocks until a reader opens it. A renderer that tried to write to one
// would hang, which the bounded wait below turns into a failure.
TEST(RendererOutputTarget, NeverReplacesWhatIsNotARegularFile)
{
    fixtures::TempFolder folder;
    const auto track = folder.file("track.wav");
    ASSERT_TRUE(writeTrack(track, 0.5f));
    const auto fifo = folder.file("fifo.wav");
    ASSERT_EQ(mkfifo(fifo.getFullPathName().toRawUTF8(), 0644), 0);
    // Checks that a symbolic link is judged by the kind of file it points to, not by the link
    // itself.
    ASSERT_TRUE(fifo.createSymbolicLink(folder.file("link-to-fifo.wav"), true));
    struct Case
    {
        const char* name;
        juce::File output;
    };
    std::vector<Case> cases = {{"a FIFO", fifo}, {"a link to a FIFO", folder.file("link-to-fifo.wav")}};
    // Only root can make a device node (as /dev/null is, which root would otherwise turn into a WAV
    // file); this one is made in the test's own folder, never the real one.
    if (geteuid() == 0)
    {
        const auto device = folder.file("null.wav");
        // mknod of a character device needs root, which is why the case is only added when the
        // effective uid is 0.
        ASSERT_EQ(mknod(device.getFullPathName().toRawUTF8(), S_IFCHR | 0666, makedev(1, 3)), 0);
        cases.push_back({"a character device", device});
    }
    const auto before = statesBelow(folder.folder);

    for (const auto& c : cases)
    {
        // Started as a process of its own, so the wait can be bounded and a hang reported with the
        // output so far.
        RendererProcess process({track.getFullPathName(), "-o", c.output.getFullPathName()});
        ASSERT_TRUE(process.waitForExit(30000)) << c.name << " hangs: " << process.output();
        EXPECT_EQ(process.exitCode(), 2) << c.name << ": " << process.output();
        EXPECT_TRUE(process.output().contains("not a regular file: only a regular file is ever replaced"))
            << c.name << ": " << process.output();
        EXPECT_EQ(statesBelow(folder.folder), before) << c.name;
    }
}

// Each case makes out.wav a small text file with a given mode, optionally a second hard link and,
// as root, another owner, then renders onto it. A replaced file must be a render whose mode, owner
// and group are unchanged. A refused one must give exit code 2, carry the refusal text and keep
// its whole state.
TEST(RendererOutputTarget, KeepsTheModeAndOwnerOfAReplacedFileAndRefusesWhatCouldNotBeWritten)
{
    fixtures::TempFolder folder;
    const auto track = folder.file("track.wav");
    ASSERT_TRUE(writeTrack(track, 0.5f));
    const bool root = geteuid() == 0;

    struct Case
    {
        const char* name;
        mode_t mode;
        bool otherOwner; // root only: the file belongs to another user
        // When set, twin.wav is made as a hard link to the output before the render.
        bool hardLinked;
        bool replaced;
        const char* refusal;
    };
    std::vector<Case> cases = {
        {"a private file", 0600, false, false, true, ""},
        {"a group-readable file", 0640, false, false, true, ""},
        // Root may write a read-only file with `>`, so it is replaced (and stays read-only); anyone
        // else may not, so it is refused.
        {"a read-only file", 0444, false, false, root, root ? "" : "is write-protected"},
        {"a file with another hard link", 0644, false, true, false, "other hard link"},
    };
    // Only root may give a file to another owner with chown, so this case exists only then.
    if (root)
        cases.push_back({"another user's file", 0640, true, false, true, ""});

    for (const auto& c : cases)
    {
        const auto output = folder.file("out.wav");
        const auto twin = folder.file("twin.wav");
        ASSERT_TRUE(output.replaceWithText("an older file"));
        if (c.hardLinked)
        {
            ASSERT_EQ(link(output.getFullPathName().toRawUTF8(), twin.getFullPathName().toRawUTF8()), 0);
        }
        if (c.otherOwner)
        {
            ASSERT_EQ(chown(output.getFullPathName().toRawUTF8(), 4321, 4322), 0);
        }
        ASSERT_EQ(chmod(output.getFullPathName().toRawUTF8(), c.mode), 0);
        // Taken after the link, the owner and the mode are all set, so it holds exactly what the
        // renderer found.
        const auto before = FileState::of(output);

        const auto run = runRenderer({track.getFullPathName(), "-o", output.getFullPathName()});
        const auto after = FileState::of(output);
        if (c.replaced)
        {
            EXPECT_EQ(run.exitCode, 0) << c.name << ": " << run.output;
            EXPECT_TRUE(RenderMarker::isOurRender(output)) << c.name;
            EXPECT_EQ(after.mode, before.mode) << c.name;
            EXPECT_EQ(after.owner, before.owner) << c.name;
            EXPECT_EQ(after.group, before.group) << c.name;
        }
        else
        {
            EXPECT_EQ(run.exitCode, 2) << c.name << ": " << run.output;
            EXPECT_TRUE(run.output.contains(c.refusal)) << c.name << ": " << run.output;
            // The whole state must be unchanged on refusal, not just the mode and owner.
            EXPECT_EQ(after, before) << c.name;
        }
        // After either outcome, no temporary or other leftover may remain. twin.wav is listed only
        // in the case that made it.
        EXPECT_EQ(fixtures::fileNamesIn(folder.folder),
                  c.hardLinked ? juce::StringArray({"out.wav", "track.wav", "twin.wav"})
                               : juce::StringArray({"out.wav", "track.wav"}))
            << c.name;
        chmod(output.getFullPathName().toRawUTF8(), 0644);
        output.deleteFile();
        twin.deleteFile();
    }
}
