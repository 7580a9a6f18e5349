#include "editor/DamagedStoreNotice.h"

#include "media/SettingsStore.h"

DamagedStoreNotice::DamagedStoreNotice(const SettingsStore& store)
    : juce::Label("damagedStoreNotice")
{
    const auto& movedTo = store.getMovedAsideFile();
    setText(movedTo != juce::File() ? textFor(movedTo) : juce::String(), juce::dontSendNotification);
    // Colours of its own: the theme's label colours are those of the table's quiet text.
    setColour(juce::Label::backgroundColourId, juce::Colour(backgroundArgb));
    setColour(juce::Label::textColourId, juce::Colour(textArgb));
    setMinimumHorizontalScale(0.5f);
    // The path is long: the whole text goes into the tooltip too, where it is never cut.
    setTooltip(getText());
    setVisible(movedTo != juce::File());
}

juce::String DamagedStoreNotice::textFor(const juce::File& movedTo)
{
    return "data.xml was damaged and was moved to " + movedTo.getFullPathName() + "; a new one was started";
}
