#include "editor/DamagedStoreNotice.h"

#include "editor/ConfigFile.h"
#include "media/SettingsStore.h"

DamagedStoreNotice::DamagedStoreNotice(const SettingsStore& store, ConfigFile& configFile)
    : juce::Label("damagedStoreNotice")
    , config(configFile)
    , movedTo(store.getMovedAsideFile())
{
    const auto due = isDue(movedTo, config.get(dismissedAttribute));
    setText(due ? textFor(movedTo) : juce::String(), juce::dontSendNotification);
    // Colours of its own: the theme's label colours are those of the table's quiet text.
    setColour(juce::Label::backgroundColourId, juce::Colour(backgroundArgb));
    setColour(juce::Label::textColourId, juce::Colour(textArgb));
    setMinimumHorizontalScale(0.5f);
    // The path is long: the whole text goes into the tooltip too, where it is never cut.
    setTooltip(getText());
    // The text stops short of the close button.
    setBorderSize({1, 5, 1, 5 + height});

    closeButton.setName("closeButton");
    closeButton.setTooltip("Close this notice");
    closeButton.setWantsKeyboardFocus(false);
    closeButton.setMouseClickGrabsKeyboardFocus(false);
    closeButton.onClick = [this] { dismiss(); };
    addAndMakeVisible(closeButton);
    setVisible(due);
}

juce::String DamagedStoreNotice::textFor(const juce::File& movedTo)
{
    return "data.xml was damaged and was moved to " + movedTo.getFullPathName() + "; a new one was started";
}

bool DamagedStoreNotice::isDue(const juce::File& movedTo, const juce::String& dismissedPath)
{
    return movedTo != juce::File() && movedTo.getFullPathName() != dismissedPath;
}

void DamagedStoreNotice::resized()
{
    juce::Label::resized();
    closeButton.setBounds(getLocalBounds().removeFromRight(height).reduced(2));
}

void DamagedStoreNotice::dismiss()
{
    config.set(dismissedAttribute, movedTo.getFullPathName());
    setVisible(false);
    if (onDismissed != nullptr)
        onDismissed();
}
