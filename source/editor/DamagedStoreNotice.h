#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class SettingsStore;

// The one-line notice above the playlist table that tells the user where a damaged data.xml went
// when the processor's store moved it aside on load: the points it held are in that copy, and only
// the user can tell whether they are worth taking back. Hidden when the store moved nothing.
//
// Threads: message thread only.
class DamagedStoreNotice : public juce::Label
{
public:
    explicit DamagedStoreNotice(const SettingsStore& store);

    static constexpr int height = 20;
    static constexpr juce::uint32 backgroundArgb = 0xff6b3a12;
    static constexpr juce::uint32 textArgb = 0xfffff2d0;

    static juce::String textFor(const juce::File& movedTo);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DamagedStoreNotice)
};
