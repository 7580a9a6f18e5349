#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Without a display the framework lists no monitor, while an alert window lays itself out against
// the main one. A pretend monitor, only while no real one is listed, lets the windows run off
// screen.
class PretendMonitor
{
public:
    // A screen of `totalArea`, of which `userArea` (all of it when empty) is left to windows.
    explicit PretendMonitor(juce::Rectangle<int> totalArea = {0, 0, 1920, 1080},
                            juce::Rectangle<int> userArea = {})
    {
        if (displays().getPrimaryDisplay() != nullptr)
            return;
        juce::Displays::Display monitor;
        monitor.totalArea = totalArea;
        monitor.userArea = userArea.isEmpty() ? totalArea : userArea;
        monitor.scale = 1.0;
        monitor.dpi = 96.0;
        monitor.isMain = true;
        displays().displays.add(monitor);
        added = true;
    }
    ~PretendMonitor()
    {
        if (added)
            displays().displays.clear();
    }

private:
    static juce::Displays& displays()
    {
        // The list is the desktop's own, merely handed out read-only.
        return const_cast<juce::Displays&>(juce::Desktop::getInstance().getDisplays());
    }

    bool added = false;
};
