#include "editor/AboutPanel.h"

AboutPanel::AboutPanel()
    : titleLabel("titleLabel", "Reelbox 2.1.0")
    , okButton("okButton")
{
    titleLabel.setFont(juce::Font(36.0f, juce::Font::bold));
    titleLabel.setJustificationType(juce::Justification::centred);
    titleLabel.setColour(juce::Label::textColourId, juce::Colours::white);
    // Transparent, so that the panel's own grey shows behind the text.
    titleLabel.setColour(juce::Label::backgroundColourId, juce::Colour(0x00000000));
    addAndMakeVisible(titleLabel);

    okButton.setButtonText("OK");
    okButton.addListener(this);
    addAndMakeVisible(okButton);
}

AboutPanel::~AboutPanel()
{
    okButton.removeListener(this);
}

void AboutPanel::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(backgroundArgb));
    g.setColour(juce::Colour(outlineArgb));
    g.drawRoundedRectangle(getLocalBounds().toFloat(), 10.0f, 8.0f);
}

void AboutPanel::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // The upper half, clear of the outline.
    titleLabel.setBounds(16, 16, juce::jmax(0, w - 32), juce::jmax(0, h / 2 - 16));
    okButton.setBounds(w - 160, h - 80, 128, 64);
}

void AboutPanel::buttonClicked(juce::Button* button)
{
    if (button == &okButton)
        setVisible(false);
}
