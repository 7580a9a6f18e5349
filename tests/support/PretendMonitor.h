#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Without a display the framework lists no monitor, while an alert window lays itself out against
// the main one. A pretend monitor, only while no real one is listed, lets the windows run off
// screen.
class PretendMonitor
{
public:
    PretendMonitor()
    {
        if (displays().getPrimaryDisplay() != nullptr)
            return;
        juce::Displays::Display monitor;
        monitor.totalArea = monitor.userArea = {0, 0, 1920, 1080};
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
