#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Makes the editor's keys work without a click into it first. The keys' listener hangs on the
// top-level component the editor sits in (the standalone's window, a host wrapper's component), so
// that a key pressed while that window holds the focus itself, or one of its own buttons does,
// reaches it. And when asked to, the editor takes the keyboard focus when it is shown and whenever
// its window takes the focus back (it was activated again, after the audio settings were closed),
// so that keys also reach the editor's own children first (the table's keys).
//
// Threads: message thread only.
class KeyboardFocusKeeper : private juce::ComponentListener, private juce::FocusChangeListener
{
public:
    // `takeFocus`: whether the editor takes the focus itself (the standalone, where nothing else
    // in its window wants the keys; a host keeps its own until the user clicks into the editor).
    KeyboardFocusKeeper(juce::Component& editor, juce::KeyListener& keys, bool takeFocus);
    ~KeyboardFocusKeeper() override;

    // The component the keys' listener hangs on.
    juce::Component* getListenedComponent() const { return listened.getComponent(); }

private:
    void componentParentHierarchyChanged(juce::Component&) override;
    void componentVisibilityChanged(juce::Component&) override;
    void globalFocusChanged(juce::Component* focusedComponent) override;

    void followTopLevel();
    void takeFocusIfShowing();

    juce::Component& editor;
    juce::KeyListener& keys;
    const bool takeFocus;
    juce::Component::SafePointer<juce::Component> listened;
};
