// The preview output: the selected file, from the frame the user picked, on its own bus, while the
// main output is sample for sample what it would be without it; the same whether the engine renders
// offline (exact) or in real time (only what the loader prepared), at the file's rate and another.
#include "common/FrameIndex.h"
#include "support/EngineRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int blockSize = 512;
constexpr juce::int64 trackLength = 4 * 44100;

struct RunKind
{
    bool realtime;
    double hostRate;
};

std::string nameOf(const RunKind& setup)
{
    return std::string(setup.realtime ? "realtime" : "offline") + " at " +
           std::to_string((int)setup.hostRate);
}

// Two tracks, the first playing.
std::unique_ptr<EngineRig> playingRig(const RunKind& setup, float firstCue = 0.0f)
{
    auto rig = std::make_unique<EngineRig>(blockSize, setup.hostRate, setup.realtime);
    rig->addTrack(1, trackLength).setCue(firstCue);
    rig->addTrack(2, trackLength);
    rig->useHardCuts();
    rig->engine.togglePlay();
    return rig;
}

void settle(EngineRig& rig)
{
    if (rig.realtime)
        rig.waitForStreaming();
}

bool sameSamples(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channels)
{
    for (int c = 0; c < channels; ++c)
        if (std::memcmp(a.getReadPointer(c), b.getReadPointer(c), sizeof(float) * (size_t)blockSize) != 0)
            return false;
    return true;
}
} // namespace

// Rig `plain` has no preview output; rig `withPreview` previews the playing file itself at another
// place, then the other file, then moves; rig `reference` plays each previewed file on its main
// output from the same frame, which is what the preview output must carry, sample for sample.
TEST(PreviewOutput, CarriesTheChosenFileFromTheChosenFrameAndLeavesTheMainOutputUntouched)
{
    for (const auto setup :
         {RunKind{false, 44100.0}, RunKind{true, 44100.0}, RunKind{false, 48000.0}, RunKind{true, 48000.0}})
    {
        SCOPED_TRACE(nameOf(setup));
        auto plain = playingRig(setup);
        auto withPreview = playingRig(setup);
        juce::AudioBuffer<float> preview(2, blockSize);
        withPreview->preview = &preview;
        auto& engine = withPreview->engine;
        auto* playingEntry = engine.getPlaylist().get(0);
        auto* otherEntry = engine.getPlaylist().get(1);

        // The preview needs a block to learn that an output is there; then PREVIEW on the playing
        // file at 1.5 s.
        settle(*plain);
        settle(*withPreview);
        plain->render();
        withPreview->render();
        EXPECT_TRUE(engine.getPreview().outputConnected.load());
        engine.startPreview(*playingEntry, 1.5f);

        struct Segment
        {
            int track;
            float seconds;
            int blocks;
        };
        const Segment segments[] = {{1, 1.5f, 12}, {2, 0.5f, 10}, {2, 2.25f, 8}};
        for (const auto& segment : segments)
        {
            SCOPED_TRACE("track " + std::to_string(segment.track) + " from " +
                         std::to_string(segment.seconds));
            if (segment.track == 2 && segment.seconds == 0.5f)
                engine.startPreview(*otherEntry, segment.seconds);
            else if (segment.seconds == 2.25f)
                engine.movePreview(segment.seconds);

            auto reference = playingRig(setup);
            reference->engine.getPlaylist().get(segment.track - 1)->setCue(segment.seconds);
            reference->engine.getPlaylist().select(segment.track - 1);

            bool mainSame = true;
            bool previewSame = true;
            std::vector<PlayerRig::Heard> heard;
            for (int b = 0; b < segment.blocks; ++b)
            {
                settle(*plain);
                settle(*withPreview);
                settle(*reference);
                const auto& expectedMain = plain->render();
                const auto& main = withPreview->render();
                mainSame = mainSame && sameSamples(expectedMain, main, 2);
                const auto& expectedPreview = reference->render();
                previewSame = previewSame && sameSamples(expectedPreview, preview, 2);
                for (int i = 0; i < blockSize; ++i)
                    heard.push_back(PlayerRig::decode(preview.getSample(0, i)));
            }
            EXPECT_TRUE(mainSame) << "the main output changed while a preview played";
            EXPECT_TRUE(previewSame) << "the preview is not the file from the chosen frame";
            if (setup.hostRate == PlayerRig::fileRate)
            {
                const auto first = FrameIndex::fromSeconds(segment.seconds, 44100.0f, trackLength);
                EXPECT_TRUE(isRun(heard, 0, heard.size(), segment.track, first))
                    << "first heard: track " << heard.front().track << " frame " << heard.front().index;
            }
        }
    }
}

TEST(PreviewOutput, WithoutAnOutputNothingPlaysAndAStopFadesOutInOneBlock)
{
    for (const bool realtime : {false, true})
    {
        SCOPED_TRACE(realtime ? "realtime" : "offline");
        auto rig = playingRig({realtime, 44100.0});
        auto& engine = rig->engine;
        auto& state = engine.getPreview();

        // No output: PREVIEW does not start a preview that nobody can hear.
        engine.startPreview(*engine.getPlaylist().get(1), 0.0f);
        settle(*rig);
        rig->render();
        EXPECT_FALSE(state.outputConnected.load());
        EXPECT_FALSE(state.playing.load());

        juce::AudioBuffer<float> preview(2, blockSize);
        rig->preview = &preview;
        rig->render();
        engine.startPreview(*engine.getPlaylist().get(1), 1.0f);
        settle(*rig);
        rig->render();
        ASSERT_NE(preview.getSample(0, blockSize - 1), 0.0f);
        EXPECT_NEAR(state.positionSeconds.load(), 1.0f + (float)blockSize / 44100.0f, 1e-4f);

        engine.stopPreview();
        rig->render();
        // Down to silence over the block, from where the preview was.
        EXPECT_NE(preview.getSample(0, 0), 0.0f);
        EXPECT_LT(std::abs(preview.getSample(0, blockSize - 1)), std::abs(preview.getSample(0, 0)) / 100.0f);
        rig->render();
        EXPECT_EQ(preview.getMagnitude(0, blockSize), 0.0f);
    }
}

TEST(PreviewOutput, AFileThatCannotBeReadSaysSoAndTheMainOutputPlaysOn)
{
    for (const bool realtime : {false, true})
    {
        SCOPED_TRACE(realtime ? "realtime" : "offline");
        auto rig = playingRig({realtime, 44100.0});
        juce::AudioBuffer<float> preview(2, blockSize);
        rig->preview = &preview;
        auto& engine = rig->engine;
        ASSERT_TRUE(rig->writeTrack(3, 1000));
        rig->trackFile(3).copyFileTo(rig->folder.file("gone.wav"));
        engine.getPlaylist().addFile(rig->folder.file("gone.wav"));
        auto* gone = engine.getPlaylist().get(engine.getPlaylist().size() - 1);
        rig->render();
        ASSERT_TRUE(rig->folder.file("gone.wav").deleteFile());

        engine.startPreview(*gone, 0.0f);
        for (int b = 0; b < 4; ++b)
        {
            settle(*rig);
            const auto& main = rig->render();
            EXPECT_EQ(PlayerRig::decode(main.getSample(0, 0)).track, 1);
        }
        EXPECT_TRUE(engine.getPreview().failed.load());
        EXPECT_EQ(preview.getMagnitude(0, blockSize), 0.0f);
    }
}

// MIDI's PREVIEW starts the row the editor selected, where its last preview was, and stops it.
TEST(PreviewOutput, MidiPreviewStartsTheSelectedRowAndResumesWhereItWas)
{
    auto rig = playingRig({false, 44100.0});
    juce::AudioBuffer<float> preview(2, blockSize);
    rig->preview = &preview;
    auto& engine = rig->engine;
    engine.getMidiMap().setMessageKey(TogglePreview, "b0 30 7f");
    auto* second = engine.getPlaylist().get(1);
    second->setCue(0.5f);
    engine.getPreview().selectedEntryId = second->getEntryId();
    const auto press = PlayerRig::midi({juce::MidiMessage::controllerEvent(1, 0x30, 127)});

    rig->render(press);
    rig->render();
    EXPECT_TRUE(engine.getPreview().playing.load());
    const auto cueFrame = FrameIndex::fromSeconds(0.5f, 44100.0f, trackLength);
    EXPECT_EQ(PlayerRig::decode(preview.getSample(0, 0)), (PlayerRig::Heard{2, cueFrame + blockSize}));

    rig->render(press); // stops, fading out
    rig->render();
    EXPECT_FALSE(engine.getPreview().playing.load());
    rig->render(press); // on again: where it stopped
    rig->render();
    const auto resumed = PlayerRig::decode(preview.getSample(0, 0));
    EXPECT_EQ(resumed.track, 2);
    EXPECT_EQ(resumed.index, cueFrame + 3 * blockSize);
}
