#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's size limits, which also keep the window it sits in inside the user area of its
// display (the screen less its panels). A corner dragged to the screen's edge would otherwise
// push the window's right and bottom frame, and with it the editor's own resize corner and the
// VOL value, past the edge: the editor grows at most as far as the window has room to its right
// and below.
//
// Threads: message thread only.
class OnScreenConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    explicit OnScreenConstrainer(juce::Component& editor);

    // The largest editor size that keeps a window at `windowOnScreen` (its frame included) inside
    // `userArea` while it holds an editor of `editorSize`: the editor grows by the room left to the
    // window's right and below. Never under `smallest`.
    static juce::Point<int> largestEditorSize(juce::Rectangle<int> userArea,
                                              juce::Rectangle<int> windowOnScreen,
                                              juce::Point<int> editorSize, juce::Point<int> smallest);

    void checkBounds(juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                     const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                     bool isStretchingBottom, bool isStretchingRight) override;

private:
    // The window around the editor on the screen, its frame included, and the user area of the
    // display it is on; nothing while the editor is on no screen.
    bool findWindow(juce::Rectangle<int>& windowOnScreen, juce::Rectangle<int>& userArea) const;

    juce::Component& editor;
};
