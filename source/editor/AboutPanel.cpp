/*
 * Shows a title with the version, a fixed shortcut list and an OK button over a filled, outlined
 * ground. The constructor sets up the labels and registers the panel as the button's listener.
 * resized gives the title the top half and shares the bottom half between the shortcuts and the
 * button. OK only hides the panel.
 */
#include "editor/AboutPanel.h"

#include "ReelboxVersion.h"

AboutPanel::AboutPanel()
    : titleLabel("titleLabel", "Reelbox " REELBOX_VERSION_STRING)
    , shortcutsLabel("shortcutsLabel", getShortcutsText())
    , okButton("okButton")
{
    titleLabel.setFont(juce::Font(36.0f, juce::Font::bold));
    titleLabel.setJustificationType(juce::Justification::centred);
    titleLabel.setColour(juce::Label::textColourId, juce::Colours::white);
    // Transparent, so that the panel's own grey shows behind the text.
    titleLabel.setColour(juce::Label::backgroundColourId, juce::Colour(0x00000000));
    addAndMakeVisible(titleLabel);

    shortcutsLabel.setFont(juce::Font(15.0f));
    shortcutsLabel.setJustificationType(juce::Justification::topLeft);
    shortcutsLabel.setColour(juce::Label::textColourId, juce::Colours::white);
    shortcutsLabel.setColour(juce::Label::backgroundColourId, juce::Colour(0x00000000));
    addAndMakeVisible(shortcutsLabel);

    okButton.setButtonText("OK");
    okButton.addListener(this);
    addAndMakeVisible(okButton);
}

AboutPanel::~AboutPanel()
{
    okButton.removeListener(this);
}

juce::String AboutPanel::getShortcutsText()
{
    // Each "\n" starts a new line in the label.
    return "Space: play / pause\n"
           "F9: loop on / off\n"
           "F10: jump to the CUE point\n"
           "S: stop after the selected track on / off (also in the right-click menus)\n"
           "P: preview the selected row on outputs 3-4 on / off\n"
           "Right-click on the waveform: set CUE, loop point A or B, fade in or fade out\n"
           "Mouse wheel on the waveform: zoom\n"
           "Drag the waveform or its scroll bar: move in the track\n"
           "Up / Down, Page Up / Down, Home / End: select a row\n"
           "Return: make the selected row current; Delete: remove it";
}

void AboutPanel::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(backgroundArgb));
    g.setColour(juce::Colour(outlineArgb));
    // The stroke is centred on the panel's edge, so only about 4 of its 8 pixels fall inside.
    g.drawRoundedRectangle(getLocalBounds().toFloat(), 10.0f, 8.0f);
}

void AboutPanel::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // The upper half, clear of the outline.
    titleLabel.setBounds(16, 16, juce::jmax(0, w - 32), juce::jmax(0, h / 2 - 16));
    // Anchored to the bottom-right corner: on an 800 x 600 panel the button sits at x 640, y 520,
    // leaving 32 pixels to the right and 16 below.
    okButton.setBounds(w - 160, h - 80, 128, 64);
    // Below the title, left of the button.
    shortcutsLabel.setBounds(24, h / 2, juce::jmax(0, w - 200), juce::jmax(0, h / 2 - 16));
}

void AboutPanel::buttonClicked(juce::Button* button)
{
    // Hidden rather than deleted, so the same panel can be shown again.
    if (button == &okButton)
        setVisible(false);
}
