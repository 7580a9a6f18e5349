#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ConfigFile;
class SettingsStore;

// The one-line notice above the playlist table that tells the user where a damaged data.xml went
// when the processor's store moved it aside on load: the points it held are in that copy, and only
// the user can tell whether they are worth taking back. Hidden when the store moved nothing. Its
// close button hides it for good for that copy: the editor's ".config" remembers which one was
// dismissed, so that another window does not bring it back, and only a new damaged file does.
//
// Threads: message thread only.
class DamagedStoreNotice : public juce::Label
{
public:
    DamagedStoreNotice(const SettingsStore& store, ConfigFile& config);

    static constexpr int height = 20;
    static constexpr juce::uint32 backgroundArgb = 0xff6b3a12;
    static constexpr juce::uint32 textArgb = 0xfffff2d0;
    // The ".config" attribute with the path of the copy whose notice the user closed.
    static constexpr const char* dismissedAttribute = "DismissedStoreNotice";

    static juce::String textFor(const juce::File& movedTo);
    // Whether a notice is due for the copy the store made (none: juce::File()), given the path of
    // the one last dismissed.
    static bool isDue(const juce::File& movedTo, const juce::String& dismissedPath);

    juce::Button& getCloseButton() { return closeButton; }
    // After the user has closed the notice (it is hidden by then).
    std::function<void()> onDismissed;

    void resized() override;

private:
    void dismiss();

    ConfigFile& config;
    const juce::File movedTo;
    juce::TextButton closeButton{juce::String::charToString((juce::juce_wchar)0x00d7)};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DamagedStoreNotice)
};
