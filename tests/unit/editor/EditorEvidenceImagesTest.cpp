#include "EditorTestSupport.h"

#include "editor/TransportPanel.h"
#include "editor/WaveformView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

using editortest::closeTo;
using editortest::countPixels;

// Renders the transport panel and the waveform view of a real tagged WAV with its cue and loop
// points set, and saves them as PNG files in the build tree (<build>/evidence) for a person to look
// at. The checks make sure the pictures show what they are meant to show.

TEST(EditorEvidenceImages, TransportPanelAndWaveformOfATaggedTrackWithCueAndLoop)
{
    const editortest::ScopedDefaultTheme theme;
    editortest::ProcessorWithTracks tracks;
    auto& processor = tracks.processor;

    const auto file = tracks.folder.file("Harbour Lights.wav");
    constexpr double sampleRate = 22050.0;
    ASSERT_TRUE(fixtures::writeAudioFile(file, sampleRate, 2, (juce::int64)(30.0 * sampleRate),
                                         fixtures::swellingTone(sampleRate, 4.0, 0.15, 0.8), 16));
    ASSERT_TRUE(fixtures::writeTags(file, "Harbour Lights", "The Quay Street Band"));
    processor.addFile(file);
    auto* entry = processor.getEntry(0);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->getTitle(), "Harbour Lights");

    entry->setCue(3.0f);
    entry->setLoopStart(8.0f);
    entry->setLoopEnd(14.5f);
    processor.selectTrack(0);
    processor.setEntryPosition(entry, 11.25f);
    processor.looping = true;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    WaveformView view(processor, formats);
    // The editor's layout at its default 800 x 500.
    view.setSize(784, 160);
    view.setEntry(entry);
    view.timerCallback();

    // The thumbnail is built on its own thread.
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;
    while (!view.getThumbnail().isFullyLoaded() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep(10);
    ASSERT_TRUE(view.getThumbnail().isFullyLoaded());

    TransportPanel panel(processor);
    panel.setSize(800, 80);
    panel.setCurrentEntry(entry);
    panel.refresh();

    const auto folder = pixels::evidenceFolder();
    ASSERT_TRUE(folder.createDirectory());
    const auto waveformImage = view.createComponentSnapshot(view.getLocalBounds());
    const auto panelImage = panel.createComponentSnapshot(panel.getLocalBounds());
    const auto waveformFile = folder.getChildFile("waveform-view.png");
    const auto panelFile = folder.getChildFile("transport-panel.png");
    ASSERT_TRUE(pixels::savePng(waveformImage, waveformFile));
    ASSERT_TRUE(pixels::savePng(panelImage, panelFile));
    EXPECT_GT(waveformFile.getSize(), 1000);
    EXPECT_GT(panelFile.getSize(), 1000);
    std::cout << "evidence: " << folder.getFullPathName() << std::endl;

    // The view is centred on 11.25 s and shows the whole 30 s: the cue line, the loop region and
    // the waveform are all in the picture.
    const auto range = view.getVisibleRange();
    EXPECT_NEAR(range.getStart(), 11.25 - 15.0, 1.0e-4);
    // The first pixel column that the 1.5-pixel cue line covers whole.
    const auto cueX = (int)std::ceil(view.timeToX(3.0));
    const auto loopX = juce::roundToInt(view.timeToX(11.0));
    EXPECT_GT(waveformImage.getPixelAt(cueX, 4).getBrightness(), 0.8f);
    EXPECT_GT(waveformImage.getPixelAt(loopX, 4).getBlue(), waveformImage.getPixelAt(loopX, 4).getRed() + 30);
    EXPECT_GT(countPixels(waveformImage, waveformImage.getBounds(),
                          [](juce::Colour c) { return closeTo(c, juce::Colours::lightblue, 10); }),
              500);

    EXPECT_EQ(juce::StringArray::fromLines(
                  dynamic_cast<juce::Label*>(editortest::findChildNamed(panel, "playInfoLabel"))->getText())
                  .joinIntoString("|"),
              "POS: 00:11:250|LEN: 00:30:000|CUE: 00:03:000|  A: 00:08:000|  B: 00:14:500");
}
