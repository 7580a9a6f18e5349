#pragma once

#include "lookandfeel/ZelvarLightLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Makes the theme the framework's default while it exists, as the editor does, so that components
// drawn by a test look as they do in the plug-in.
struct ScopedDefaultTheme
{
    ScopedDefaultTheme() { juce::Desktop::getInstance().setDefaultLookAndFeel(&theme); }
    ~ScopedDefaultTheme() { juce::Desktop::getInstance().setDefaultLookAndFeel(nullptr); }

    ZelvarLightLookAndFeel theme;
};
