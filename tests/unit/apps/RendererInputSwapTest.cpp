// An input that is a track when the renderer looks at it and a FIFO when it opens it: opening a FIFO
// for reading waits for a writer that never comes, so every open must refuse it instead.
#include "RendererProcess.h"
#include "support/AudioFixtures.h"
#include "support/FileFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
// Points the link at the track and at the FIFO in turn, each time by renaming a new link over it,
// so that the path always exists and is one or the other.
class LinkSwapper
{
public:
    LinkSwapper(const juce::File& link, const juce::File& track, const juce::File& fifo)
        : thread(
              [this, link, track, fifo]
              {
                  const auto spare = link.getSiblingFile(".swap-" + link.getFileName());
                  for (int turn = 0; !done.load(); ++turn)
                  {
                      const auto& target = turn % 2 == 0 ? track : fifo;
                      ::unlink(spare.getFullPathName().toRawUTF8());
                      if (::symlink(target.getFullPathName().toRawUTF8(),
                                    spare.getFullPathName().toRawUTF8()) == 0)
                          std::rename(spare.getFullPathName().toRawUTF8(),
                                      link.getFullPathName().toRawUTF8());
                  }
              })
    {
    }
    ~LinkSwapper()
    {
        done = true;
        thread.join();
    }

private:
    std::atomic<bool> done{false};
    std::thread thread;
};
} // namespace

TEST(RendererInputSwap, NeverWaitsOnAnInputSwappedForAFifo)
{
    fixtures::TempFolder folder;
    const auto track = folder.file("track.wav");
    ASSERT_TRUE(fixtures::writeAudioFile(track, 44100.0, 1, 441, fixtures::constant(0.5f)));
    ASSERT_TRUE(fixtures::writeTags(track, "Title", "Artist"));
    const auto fifo = folder.file("fifo");
    ASSERT_EQ(mkfifo(fifo.getFullPathName().toRawUTF8(), 0644), 0);
    const auto album = folder.file("album");
    ASSERT_TRUE(album.createDirectory());
    const auto named = folder.file("swapping.wav");
    const auto inAlbum = album.getChildFile("swapping.wav");
    ASSERT_TRUE(track.createSymbolicLink(named, true));
    ASSERT_TRUE(track.createSymbolicLink(inAlbum, true));
    const auto output = folder.file("out.wav");

    struct Case
    {
        const char* name;
        juce::File link;
        juce::String input;
    };
    const Case cases[] = {
        {"given by name", named, named.getFullPathName()},
        {"in a scanned folder", inAlbum, album.getFullPathName()},
    };
    for (const auto& c : cases)
    {
        // The same input many times over: each is looked at, then opened (checked, tags, decoded).
        juce::StringArray arguments;
        for (int i = 0; i < 300; ++i)
            arguments.add(c.input);
        arguments.addArray({"-o", output.getFullPathName(), "--gap", "0", "--max-duration", "0.5"});

        const LinkSwapper swapper(c.link, track, fifo);
        for (int run = 0; run < 5; ++run)
        {
            RendererProcess process(arguments);
            ASSERT_TRUE(process.waitForExit(60000)) << c.name << ", run " << run << ": waits on the FIFO";
            EXPECT_TRUE(process.exitCode() == 0 || process.exitCode() == 1)
                << c.name << ", run " << run << ": " << process.output();
            output.deleteFile();
        }
    }
}
