#include "common/AtomicFileWriter.h"
#include "common/AudioFileOutput.h"
#include "common/PluginFolder.h"
#include "editor/ConfigFile.h"
#include "engine/MidiLearnMap.h"
#include "media/SettingsStore.h"
#include "plugin/ReelboxProcessor.h"
#include "support/AudioFixtures.h"
#include "support/FileFixtures.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <ostream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Every file we write must survive a write that fails part-way (a full disk, a quota). The tests run
// as root, where permission bits stop nothing, so the failure is a lowered RLIMIT_FSIZE in a forked
// child: write() then takes only the bytes below the limit, and the next write fails with EFBIG.
namespace
{
enum class SaveResult
{
    succeeded,
    failed,
    noResult // the writer reports nothing (".config" is written by a destructor)
};

void PrintTo(SaveResult result, std::ostream* out)
{
    *out << (result == SaveResult::succeeded ? "succeeded"
             : result == SaveResult::failed  ? "failed"
                                             : "no result");
}

// Runs the save in a child process whose files may not grow beyond maxFileBytes and hands back what
// the save returned.
SaveResult saveWithFileSizeLimit(const std::function<bool()>& save, rlim_t maxFileBytes)
{
    const auto child = fork();
    if (child == 0)
    {
        std::signal(SIGXFSZ, SIG_IGN); // a failed write() instead of a killed process
        const rlimit limit{maxFileBytes, maxFileBytes};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(save() ? 0 : 1);
    }

    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status))
        return SaveResult::noResult;
    return WEXITSTATUS(status) == 0 ? SaveResult::succeeded : SaveResult::failed;
}

// What a writer works with. The processor is made in the parent: a child only calls the save.
struct WriteContext
{
    ReelboxProcessor& processor;
    juce::File target;
    int generation = 1; // 1: small content that is written first; 2: big enough to cross the limit
};

juce::StringArray manyPaths(int generation)
{
    juce::StringArray paths;
    for (int i = 0; i < (generation == 1 ? 2 : 400); ++i)
        paths.add("/music/folder/track " + juce::String(i) + ".wav");
    return paths;
}

struct Writer
{
    const char* name;
    std::function<juce::File(const fixtures::TempFolder&)> target;
    // Parent side, before the fork.
    std::function<void(WriteContext&)> prepare;
    // Child side: the write itself.
    std::function<bool(WriteContext&)> save;
    bool reportsResult;
};

void PrintTo(const Writer& writer, std::ostream* out)
{
    *out << writer.name;
}

std::vector<Writer> writers()
{
    const auto nothingToPrepare = [](WriteContext&) {};
    return {
        {"PlaylistFile", [](const fixtures::TempFolder& folder) { return folder.file("list.xml"); },
         [](WriteContext& context)
         {
             context.processor.clearPlaylist();
             for (const auto& path : manyPaths(context.generation))
                 context.processor.addFile(juce::File(path));
         },
         [](WriteContext& context) { return context.processor.savePlaylist(context.target); }, true},
        {"SettingsStore", [](const fixtures::TempFolder& folder) { return folder.file("data.xml"); },
         nothingToPrepare,
         [](WriteContext& context)
         {
             SettingsStore store;
             store.load(context.target);
             for (const auto& path : manyPaths(context.generation))
                 store.store(SettingsStore::keyForPath(path), path,
                             {1.5f * (float)context.generation, 0.25f, 3.0f});
             return store.save(context.target);
         },
         true},
        {"MidiLearnMap", [](const fixtures::TempFolder& folder) { return folder.file("midi.map"); },
         nothingToPrepare,
         [](WriteContext& context)
         {
             MidiLearnMap map(context.target);
             for (int i = 0; i < numLearnableActions; ++i)
                 map.setMessageKey(i,
                                   context.generation == 1 ? "b0 10 7f" : "90 3c 64 90 3c 64 90 3c 64 90 3c");
             return map.save();
         },
         true},
        {"ConfigFile", [](const fixtures::TempFolder&) { return PluginFolder::getConfigFile(); },
         nothingToPrepare,
         [](WriteContext& context)
         {
             ConfigFile config("Reelbox");
             for (int i = 0; i < (context.generation == 1 ? 1 : 200); ++i)
                 config.set("LastUsedPath" + juce::String(i),
                            "/home/someone/music/folder " + juce::String(i));
             return true;
         },
         false},
        {"AtomicFileWriter", [](const fixtures::TempFolder& folder) { return folder.file("blob.bin"); },
         nothingToPrepare,
         [](WriteContext& context)
         {
             juce::MemoryBlock bytes((size_t)(context.generation == 1 ? 10 : 100000));
             bytes.fillWith('x');
             return AtomicFileWriter::write(context.target, bytes.getData(), bytes.getSize());
         },
         true},
        {"AudioFileOutput", [](const fixtures::TempFolder& folder) { return folder.file("tone.wav"); },
         nothingToPrepare,
         [](WriteContext& context)
         {
             return AudioFileOutput::write(
                 context.target, 44100.0, 2, 16, context.generation == 1 ? 10 : 20000,
                 [](juce::AudioBuffer<float>& block, juce::int64) { block.clear(); });
         },
         true},
    };
}

class DataSafetyTest : public ::testing::TestWithParam<Writer>
{
protected:
    void SetUp() override
    {
        target = GetParam().target(folder);
        target.getParentDirectory().createDirectory();
        // The size of the big content, to put the limits inside it; then the small content is the
        // previous file that must survive.
        ASSERT_TRUE(write(2));
        bigSize = target.getSize();
        // The store and the editor's settings keep what the file holds: start the small one afresh.
        ASSERT_TRUE(target.deleteFile());
        ASSERT_TRUE(write(1));
        previous = fixtures::bytesOf(target);
        ASSERT_GT(previous.getSize(), 0u);
        ASSERT_GT(bigSize, (juce::int64)previous.getSize() + 2);
        filesBefore = fixtures::fileNamesIn(target.getParentDirectory());
    }

    // Generation 1 in this process; generation 2 in a child whose files may not grow beyond the limit.
    bool write(int generation)
    {
        WriteContext context{processor, target, generation};
        GetParam().prepare(context);
        return GetParam().save(context);
    }

    SaveResult writeWithLimit(rlim_t maxFileBytes)
    {
        WriteContext context{processor, target, 2};
        GetParam().prepare(context);
        return saveWithFileSizeLimit([&context] { return GetParam().save(context); }, maxFileBytes);
    }

    fixtures::TempFolder folder;
    ReelboxProcessor processor;
    juce::File target;
    juce::MemoryBlock previous; // bytes, as a sound file is no text
    juce::int64 bigSize = 0;
    juce::StringArray filesBefore;
};

TEST_P(DataSafetyTest, WriteThatFailsPartWayLeavesThePreviousFileWhole)
{
    // The first byte fails, the middle of the document, and its last byte.
    for (const auto limit : {rlim_t{1}, (rlim_t)bigSize / 2, (rlim_t)bigSize - 1})
    {
        SCOPED_TRACE("file size limit " + std::to_string(limit));
        const auto result = writeWithLimit(limit);

        if (GetParam().reportsResult)
        {
            EXPECT_EQ(result, SaveResult::failed);
        }
        EXPECT_EQ(fixtures::bytesOf(target), previous);
        EXPECT_EQ(fixtures::fileNamesIn(target.getParentDirectory()), filesBefore)
            << "a temporary file was left behind";
    }
}

TEST_P(DataSafetyTest, WriteWithinTheLimitReplacesTheFile)
{
    const auto result = writeWithLimit((rlim_t)bigSize);

    if (GetParam().reportsResult)
    {
        EXPECT_EQ(result, SaveResult::succeeded);
    }
    EXPECT_EQ(target.getSize(), bigSize);
    EXPECT_EQ(fixtures::fileNamesIn(target.getParentDirectory()), filesBefore);
}

INSTANTIATE_TEST_SUITE_P(EveryFileWeWrite, DataSafetyTest, ::testing::ValuesIn(writers()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AtomicFileWriterTest, RefusesADirectoryAsTarget)
{
    fixtures::TempFolder folder;
    const auto directory = folder.file("sub");
    ASSERT_TRUE(directory.createDirectory());

    EXPECT_FALSE(AtomicFileWriter::write(directory, "x", 1));
    EXPECT_TRUE(directory.isDirectory());
}

TEST(AtomicFileWriterTest, WritesAnEmptyFile)
{
    fixtures::TempFolder folder;
    const auto target = folder.file("empty.txt");
    ASSERT_TRUE(target.replaceWithText("old"));

    EXPECT_TRUE(AtomicFileWriter::write(target, nullptr, 0));
    EXPECT_TRUE(target.existsAsFile());
    EXPECT_EQ(target.getSize(), 0);
}
} // namespace
