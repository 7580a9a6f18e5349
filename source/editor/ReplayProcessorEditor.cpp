/*
 * A window with no children: its size is read from the processor once, when built, and paint fills
 * it with one opaque grey.
 */
#include "editor/ReplayProcessorEditor.h"

#include "plugin/ReplayProcessor.h"

ReplayProcessorEditor::ReplayProcessorEditor(ReplayProcessor& owner)
    : juce::AudioProcessorEditor(owner)
    , replayProcessor(owner)
{
    setSize(replayProcessor.uiWidth, replayProcessor.uiHeight);
}

ReplayProcessorEditor::~ReplayProcessorEditor() = default;

void ReplayProcessorEditor::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff404040));
}
