#pragma once

#include "support/PretendMonitor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// A window on the desktop without a display: a DocumentWindow (as the standalone's is) whose native
// side is a stand-in. The test plays the window manager and the user: it activates the window, moves
// the focus away and back, and presses keys, which the framework then delivers as it would from X11.
namespace pretendwindow
{
class PretendPeer : public juce::ComponentPeer
{
public:
    PretendPeer(juce::Component& component, int styleFlags)
        : juce::ComponentPeer(component, styleFlags)
    {
    }

    // Whether the window manager has given the window the keyboard.
    bool active = false;
    // The window manager's decoration around the window.
    juce::BorderSize<int> frame;

    void* getNativeHandle() const override { return nullptr; }
    void setVisible(bool) override {}
    void setTitle(const juce::String&) override {}
    void setBounds(const juce::Rectangle<int>& newBounds, bool) override { bounds = newBounds; }
    juce::Rectangle<int> getBounds() const override { return bounds; }
    juce::Point<float> localToGlobal(juce::Point<float> p) override
    {
        return p + bounds.getPosition().toFloat();
    }
    juce::Point<float> globalToLocal(juce::Point<float> p) override
    {
        return p - bounds.getPosition().toFloat();
    }
    void setMinimised(bool) override {}
    bool isMinimised() const override { return false; }
    void setFullScreen(bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon(const juce::Image&) override {}
    bool contains(juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains(p); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return OptionalBorderSize{frame}; }
    juce::BorderSize<int> getFrameSize() const override { return frame; }
    bool setAlwaysOnTop(bool) override { return false; }
    void toFront(bool) override {}
    void toBehind(juce::ComponentPeer*) override {}
    bool isFocused() const override { return active; }
    // Only asks; the window manager's answer is the test's activate().
    void grabFocus() override {}
    void textInputRequired(juce::Point<int>, juce::TextInputTarget&) override {}
    void repaint(const juce::Rectangle<int>&) override {}
    void performAnyPendingRepaintsNow() override {}
    void setAlpha(float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return {}; }

private:
    juce::Rectangle<int> bounds;
};

class PretendWindow : public juce::DocumentWindow
{
public:
    PretendWindow()
        : juce::DocumentWindow("Reelbox", juce::Colours::black, juce::DocumentWindow::allButtons, false)
    {
    }
    ~PretendWindow() override { clearContentComponent(); }

    // Puts the window on the desktop, shown but not yet active (as a new window is).
    void show(juce::Component& content)
    {
        setContentNonOwned(&content, true);
        setVisible(true);
        addToDesktop(getDesktopWindowStyleFlags());
    }

    PretendPeer& peer() { return *dynamic_cast<PretendPeer*>(getPeer()); }

    // The window manager makes the window the active one, and later another.
    void activate()
    {
        peer().active = true;
        peer().handleFocusGain();
    }
    void deactivate()
    {
        peer().active = false;
        peer().handleFocusLoss();
    }

    bool press(const juce::KeyPress& key) { return peer().handleKeyPress(key); }

    void closeButtonPressed() override {}

protected:
    juce::ComponentPeer* createNewPeer(int styleFlags, void*) override
    {
        return new PretendPeer(*this, styleFlags);
    }

private:
    PretendMonitor monitor;
};
} // namespace pretendwindow
