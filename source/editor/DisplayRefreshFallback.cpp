#include "editor/DisplayRefreshFallback.h"

#include <juce_gui_basics/juce_gui_basics.h>

void DisplayRefreshFallback::apply()
{
    // The display list is JUCE's own (one per plug-in binary, as each links its own JUCE); it hands
    // it out read-only because it refreshes it when the displays change, after which this runs again
    // with the next editor.
    auto& displays = const_cast<juce::Displays&>(juce::Desktop::getInstance().getDisplays());
    for (auto& display : displays.displays)
    {
        // A display without a mode reports nothing, Xvfb's reports 0 / 0 (not a number).
        const auto rate = display.verticalFrequencyHz.value_or(0.0);
        if (!(rate >= 1.0))
            display.verticalFrequencyHz = fallbackHz;
    }
}
