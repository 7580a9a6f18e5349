#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The panel that ABOUT shows over the whole editor: the product's name and version and the keyboard
// and mouse shortcuts on a translucent grey ground with a coral outline, and an "OK" button that
// hides it again.
//
// Threads: message thread only.
class AboutPanel : public juce::Component, public juce::Button::Listener
{
public:
    AboutPanel();
    ~AboutPanel() override;

    static constexpr juce::uint32 backgroundArgb = 0xe94e4e4e;
    static constexpr juce::uint32 outlineArgb = 0xffff7f50;

    juce::Label& getTitleLabel() { return titleLabel; }
    juce::Label& getShortcutsLabel() { return shortcutsLabel; }
    static juce::String getShortcutsText();
    juce::TextButton& getOkButton() { return okButton; }

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;

private:
    juce::Label titleLabel;
    juce::Label shortcutsLabel;
    juce::TextButton okButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AboutPanel)
};
