#include "editor/KeyboardFocusKeeper.h"

KeyboardFocusKeeper::KeyboardFocusKeeper(juce::Component& editorToKeep, juce::KeyListener& keyListener,
                                         bool shouldTakeFocus)
    : editor(editorToKeep)
    , keys(keyListener)
    , takeFocus(shouldTakeFocus)
{
    editor.addComponentListener(this);
    juce::Desktop::getInstance().addFocusChangeListener(this);
    followTopLevel();
}

KeyboardFocusKeeper::~KeyboardFocusKeeper()
{
    juce::Desktop::getInstance().removeFocusChangeListener(this);
    editor.removeComponentListener(this);
    if (auto* component = listened.getComponent())
        component->removeKeyListener(&keys);
}

void KeyboardFocusKeeper::componentParentHierarchyChanged(juce::Component&)
{
    followTopLevel();
    takeFocusIfShowing();
}

void KeyboardFocusKeeper::componentVisibilityChanged(juce::Component&)
{
    takeFocusIfShowing();
}

void KeyboardFocusKeeper::globalFocusChanged(juce::Component* focused)
{
    // A window taking the focus back gives it to what had it before, or (when nothing of it had
    // wanted the focus) keeps it itself: then, or when one of the window's own buttons took it, the
    // editor takes it over.
    auto* window = listened.getComponent();
    if (!takeFocus || focused == nullptr || window == nullptr || window == &editor)
        return;
    const auto inWindow = focused == window || window->isParentOf(focused);
    const auto inEditor = focused == &editor || editor.isParentOf(focused);
    if (inWindow && !inEditor)
        takeFocusIfShowing();
}

void KeyboardFocusKeeper::followTopLevel()
{
    auto* top = editor.getTopLevelComponent();
    if (top == listened.getComponent())
        return;
    if (auto* old = listened.getComponent())
        old->removeKeyListener(&keys);
    listened = top;
    top->addKeyListener(&keys);
}

void KeyboardFocusKeeper::takeFocusIfShowing()
{
    if (takeFocus && editor.isShowing() && !editor.hasKeyboardFocus(true))
        editor.grabKeyboardFocus();
}
