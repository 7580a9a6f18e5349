#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The editor's tooltip window, kept only while the pointer is over the editor.
//
// A JUCE TooltipWindow polls the pointer for as long as it exists (its own timer, and the desktop's
// global mouse listener, which asks the X server where the pointer is ten times a second). Over an
// idle window that nobody points at, that polling would be most of what the window costs; made
// when the pointer comes in and dropped when it leaves, the tips show as before.
//
// Threads: message thread.
class HoverTooltips : public juce::MouseListener
{
public:
    explicit HoverTooltips(juce::Component& editor);
    ~HoverTooltips() override;

    // The tooltip window, made now if the pointer has not brought it.
    juce::TooltipWindow& getWindow();
    bool hasWindow() const { return window != nullptr; }

    // From the editor and all its children.
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;

private:
    juce::Component& editor;
    std::unique_ptr<juce::TooltipWindow> window;

    JUCE_DECLARE_WEAK_REFERENCEABLE(HoverTooltips)
};
