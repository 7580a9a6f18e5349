#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Tells an LV2 host on Linux how small (and how large) the editor's window may be made.
//
// JUCE's LV2 wrapper embeds the editor in a window of its own whose X11 size hints it overwrites on
// every resize with the current size alone; a host that reads the hints (suil, and so jalv and every
// GTK host) then takes the last size as the minimum, and a window the user enlarged can never be made
// smaller again. After each move or resize of that window this writes the editor's real limits
// (its constrainer's, in the window's own pixels) into its hints. A GTK host grows its window only for
// a larger minimum, so while the user drags the editor's corner the minimum is the size asked for,
// and the real one is written (and the host made to read it) once the drag is over.
//
// Threads: message thread.
class HostWindowLimits : private juce::ComponentListener, private juce::MouseListener, private juce::Timer
{
public:
    // `corner` is the editor's own resize corner.
    HostWindowLimits(juce::Component& editor, const juce::ComponentBoundsConstrainer& limits,
                     juce::Component& corner);
    ~HostWindowLimits() override;

private:
    void componentParentHierarchyChanged(juce::Component&) override;
    void componentMovedOrResized(juce::Component&, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted(juce::Component&) override;

    void mouseDown(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void timerCallback() override;

    void followWindow();
    // Writes the hints with this smallest size (in the editor's pixels).
    void publish(int minimumWidth, int minimumHeight);
    void publishLimits() { publish(limits.getMinimumWidth(), limits.getMinimumHeight()); }

    juce::Component& editor;
    const juce::ComponentBoundsConstrainer& limits;
    // The component that owns the native window the editor sits in (the wrapper's), once there is one.
    juce::Component* window = nullptr;
    juce::Component& corner;
    // While the user drags the editor's corner, and a moment after, the smallest size is the size the
    // editor asks for: a GTK host grows its window for a larger minimum, not for a larger wish.
    bool cornerResizing = false;
};
