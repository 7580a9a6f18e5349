// The preview from the editor, on the user's road: PREVIEW on the transport panel plays the row the
// panel shows on outputs 3-4 while the main output plays on, a drag in the waveform that shows the
// row moves the preview (not the track), P stops it, the hot cue keys set their point where the
// preview is, and the button says when no preview output is connected.
#include "EditorTestSupport.h"

#include "editor/EditorKeys.h"
#include "editor/HotCueCommand.h"
#include "editor/PreviewButton.h"
#include "editor/TransportPanel.h"
#include "editor/WaveformView.h"
#include "support/ProcessorRig.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
constexpr int blockSize = 512;

PreviewButton& previewButtonOf(TransportPanel& panel)
{
    auto* button = dynamic_cast<PreviewButton*>(editortest::findChildNamed(panel, "previewButton"));
    if (button == nullptr)
        throw std::runtime_error("the panel has no PREVIEW");
    return *button;
}

// One block with the preview bus: channels 0-1 the main output, 2-3 the preview.
struct FourChannels
{
    explicit FourChannels(ReelboxProcessor& processorToDrive)
        : processor(processorToDrive)
    {
    }
    PlayerRig::Heard main(int frame) const { return PlayerRig::decode(buffer.getSample(0, frame)); }
    PlayerRig::Heard preview(int frame) const { return PlayerRig::decode(buffer.getSample(2, frame)); }
    void render()
    {
        buffer.clear();
        juce::MidiBuffer midi;
        processor.processBlock(buffer, midi);
    }

    ReelboxProcessor& processor;
    juce::AudioBuffer<float> buffer{4, blockSize};
};
} // namespace

TEST(PreviewControls, ThePanelsRowPlaysOnThePreviewOutputAndTheWaveformDragMovesThePreview)
{
    ProcessorRig rig(blockSize);
    rig.useHardCuts();
    auto& playing = rig.addTrack(0, 10 * 44100);
    auto& next = rig.addTrack(1, 10 * 44100);
    next.setCue(1.0f);
    FourChannels host(rig.processor);
    rig.engine.togglePlay();
    host.render();

    TransportPanel panel(rig.processor);
    panel.setCurrentEntry(&next); // the row the user clicked
    auto& button = previewButtonOf(panel);
    button.clicked(juce::ModifierKeys());
    host.render();
    EXPECT_EQ(host.preview(0), (PlayerRig::Heard{1, 44100})) << "from the row's cue";
    EXPECT_EQ(host.main(0).track, 0);
    panel.refresh();
    EXPECT_TRUE(button.getToggleState());

    // The waveform shows the row: a drag of 120 px to the left (two seconds) moves the preview, and
    // the track that plays goes on where it was.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    WaveformView view(rig.processor, formats);
    view.setSize(600, 160);
    view.setEntry(&next);
    const auto mainBefore = host.main(blockSize - 1);
    const juce::Point<float> press{300.0f, 50.0f};
    view.mouseDown(editortest::mouseEvent(view, press, press));
    view.mouseDrag(editortest::mouseEvent(view, press + juce::Point<float>(-120.0f, 0.0f), press));
    view.mouseUp(editortest::mouseEvent(view, press, press));
    host.render();
    const auto previewFrom = host.preview(0);
    EXPECT_EQ(previewFrom.track, 1);
    EXPECT_NEAR((double)previewFrom.index, 44100.0 + blockSize + 2 * 44100.0, 2.0);
    EXPECT_EQ(host.main(0), (PlayerRig::Heard{0, mainBefore.index + 1}));
    EXPECT_EQ(next.getPosition(), 0.0f) << "the row's own position did not move";

    // A click (no drag) at 4.5 s puts the preview there.
    const auto clickAt = view.timeToX(4.5);
    const juce::Point<float> click{clickAt, 50.0f};
    view.mouseDown(editortest::mouseEvent(view, click, click));
    view.mouseUp(editortest::mouseEvent(view, click, click));
    host.render();
    EXPECT_EQ(host.preview(0).track, 1);
    EXPECT_NEAR((double)host.preview(0).index, 4.5 * 44100.0, 2.0);

    // Shift+3 sets hot cue 3 where the preview is, on the previewed row.
    HotCueCommand::setAtPlayPosition(rig.processor, 3);
    EXPECT_NEAR(next.getHotCue(3), rig.engine.getPreview().positionSeconds.load(), 1.0e-3f);
    EXPECT_FALSE(playing.hasHotCue(3));

    // P stops it: one block fades out, then silence.
    const auto key = EditorKeys::shortcutOf(juce::KeyPress('p'));
    EXPECT_EQ(EditorKeys::shortcutOf(juce::KeyPress('p', juce::ModifierKeys::ctrlModifier, 0)),
              TransportActions::Shortcut::none)
        << "Ctrl+P is the host's";
    rig.engine.performAction(TransportActions::forShortcut(key));
    host.render();
    host.render();
    EXPECT_EQ(host.buffer.getMagnitude(2, 0, blockSize), 0.0f);
    EXPECT_EQ(host.main(0).track, 0);
}

TEST(PreviewControls, TheButtonSaysWhenNoPreviewOutputIsConnectedAndSetsTheVolume)
{
    ProcessorRig rig(blockSize);
    TransportPanel panel(rig.processor);
    auto& button = previewButtonOf(panel);
    rig.render(); // two channels: no preview output
    panel.refresh();
    EXPECT_TRUE(button.getTooltip().startsWith("No preview output is connected")) << button.getTooltip();
    EXPECT_EQ(PreviewButton::createMenu(rig.engine.getPreview()).getNumItems(), 2);

    FourChannels host(rig.processor);
    host.render();
    panel.refresh();
    EXPECT_EQ(button.getTooltip(), TransportActions::of(TogglePreview).tooltip);
    EXPECT_EQ(PreviewButton::createMenu(rig.engine.getPreview()).getNumItems(), 1);

    // A row whose file is gone: the button says the preview cannot read it.
    auto& gone = rig.addTrack(5, 1000);
    ASSERT_TRUE(rig.trackFile(5).deleteFile());
    panel.setCurrentEntry(&gone);
    previewButtonOf(panel).clicked(juce::ModifierKeys());
    host.render();
    panel.refresh();
    EXPECT_TRUE(button.getTooltip().startsWith("The preview cannot read this file")) << button.getTooltip();

    auto& preview = rig.engine.getPreview();
    // -6 dB is the fifth volume offered; unknown items change nothing.
    PreviewButton::applyMenuChoice(104, preview);
    EXPECT_NEAR(preview.gain.load(), 0.501f, 1.0e-3f);
    PreviewButton::applyMenuChoice(3, preview);
    EXPECT_NEAR(preview.gain.load(), 0.501f, 1.0e-3f);
}
