// What a folder scan finds: files whose names are not UTF-8 (written by an older system in
// Latin-1) play like any other, and a Unix socket is no folder.
#include "RendererProcess.h"
#include "common/NativePath.h"
#include "support/AudioFixtures.h"
#include "support/FileFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
// A path of raw bytes below the folder.
std::string rawPath(const juce::File& folder, const std::string& name)
{
    return folder.getFullPathName().toStdString() + "/" + name;
}

bool writeTrackAt(const std::string& path, float level)
{
    // Written under a UTF-8 name, then renamed to the raw one: the fixtures take juce::Files.
    const auto staging =
        juce::File(juce::String(path.substr(0, path.rfind('/')))).getChildFile("staging.wav");
    return fixtures::writeAudioFile(staging, 44100.0, 1, 4410, fixtures::constant(level)) &&
           ::rename(staging.getFullPathName().toRawUTF8(), path.c_str()) == 0;
}

// A listening Unix socket at the path; the descriptor stays open for the test.
int bindSocket(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path))
        return -1;
    path.copy(address.sun_path, path.size());
    const auto descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (descriptor >= 0 && ::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
    {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}
} // namespace

TEST(RendererFolderItems, PlaysFilesWhoseNamesAreNotUtf8)
{
    fixtures::TempFolder folder;
    // "café.wav" and "démo/b.wav" in Latin-1, and the same audio under ASCII names for reference.
    const auto latin = folder.file("latin");
    const auto ascii = folder.file("ascii");
    ASSERT_TRUE(latin.createDirectory() && ascii.createDirectory());
    ASSERT_EQ(::mkdir(rawPath(latin, "d\xe9mo").c_str(), 0755), 0);
    ASSERT_TRUE(writeTrackAt(rawPath(latin, "d\xe9mo/b.wav"), 0.5f));
    ASSERT_TRUE(writeTrackAt(rawPath(latin, "caf\xe9.wav"), 0.25f));
    ASSERT_TRUE(ascii.getChildFile("demo").createDirectory());
    ASSERT_TRUE(writeTrackAt(rawPath(ascii, "demo/b.wav"), 0.5f));
    ASSERT_TRUE(writeTrackAt(rawPath(ascii, "cafe.wav"), 0.25f));

    const auto reference = folder.file("reference.wav");
    ASSERT_EQ(runRenderer({ascii.getFullPathName(), "-o", reference.getFullPathName()}).exitCode, 0);
    const auto referenceBytes = fixtures::bytesOf(reference);

    struct Case
    {
        const char* name;
        juce::StringArray inputs;
    };
    // The command line's bytes as the shell passes them.
    const auto byName = [&](const std::string& path) { return NativePath::fromNative(path); };
    const Case cases[] = {
        {"the folder scanned", {latin.getFullPathName()}},
        {"the files named", {byName(rawPath(latin, "d\xe9mo/b.wav")), byName(rawPath(latin, "caf\xe9.wav"))}},
        {"the subfolder named", {byName(rawPath(latin, "d\xe9mo")), byName(rawPath(latin, "caf\xe9.wav"))}},
    };
    const auto output = folder.file("out.wav");
    for (const auto& c : cases)
    {
        auto arguments = c.inputs;
        arguments.addArray({"-o", output.getFullPathName()});
        const auto run = runRenderer(arguments);
        EXPECT_EQ(run.exitCode, 0) << c.name << ": " << run.output;
        EXPECT_FALSE(run.output.contains("skipped")) << c.name << ": " << run.output;
        EXPECT_TRUE(fixtures::bytesOf(output) == referenceBytes) << c.name << ": " << run.output;
        output.deleteFile();
    }
}

TEST(RendererFolderItems, SkipsAUnixSocketInsteadOfScanningIt)
{
    fixtures::TempFolder folder;
    const auto album = folder.file("album");
    ASSERT_TRUE(album.createDirectory());
    const auto track = album.getChildFile("a.wav");
    ASSERT_TRUE(fixtures::writeAudioFile(track, 44100.0, 1, 4410, fixtures::constant(0.25f)));
    // A socket with a track's name in the folder, and one given on the command line.
    const auto inFolder = album.getChildFile("b.wav");
    const auto named = folder.file("control.sock");
    const auto first = bindSocket(inFolder.getFullPathName().toStdString());
    const auto second = bindSocket(named.getFullPathName().toStdString());
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);

    const auto run = runRenderer(
        {album.getFullPathName(), named.getFullPathName(), "-o", folder.file("out.wav").getFullPathName()});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    for (const auto& socket : {inFolder, named})
        EXPECT_TRUE(run.output.contains("skipped: " + socket.getFullPathName() + " (not a regular file)"))
            << run.output;
    ::close(first);
    ::close(second);
}
