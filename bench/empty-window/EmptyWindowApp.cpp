// A JUCE window with nothing in it, built like the standalone: the reference for what any JUCE 7
// window costs at rest, against which bench/standalone-idle-cpu.sh reads the standalone's figure.
// With --refresh-fallback it repaints at the rate the editor gives displays that report none.
#include "editor/DisplayRefreshFallback.h"

#include <juce_gui_basics/juce_gui_basics.h>

class EmptyWindowApp : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Reelbox"; }
    const juce::String getApplicationVersion() override { return "1"; }

    void initialise(const juce::String& arguments) override
    {
        if (arguments.contains("--refresh-fallback"))
            DisplayRefreshFallback::apply();
        window = std::make_unique<juce::DocumentWindow>("Reelbox", juce::Colours::black,
                                                        juce::DocumentWindow::allButtons);
        window->setUsingNativeTitleBar(true);
        window->setContentOwned(new juce::Component(), false);
        window->centreWithSize(800, 500);
        window->setVisible(true);
    }

    void shutdown() override { window.reset(); }

private:
    std::unique_ptr<juce::DocumentWindow> window;
};

START_JUCE_APPLICATION(EmptyWindowApp)
