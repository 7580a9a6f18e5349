#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The plug-in's outputs: the main stereo bus the audience hears, and the "Preview" stereo bus the
// host routes to the operator's headphones (outputs 3-4 of the VST 2.4 entry, LV2 and VST3 ports
// of their own). A host may leave the preview bus disabled: the plug-in then plays exactly as it
// did with one bus. JUCE's standalone player turns off every bus but the main one and passes as
// many channels as the device has: there channels 3-4, when the device has them, carry the preview.
//
// Pure: decisions on a layout, with no state of their own.
struct OutputBuses
{
    using Layout = juce::AudioProcessor::BusesLayout;

    // The second output bus's name, as hosts show it.
    static constexpr const char* previewBusName = "Preview";
    static bool isSupported(const Layout& layout, bool standalone);
    // The first channel of the preview in the process buffer, or -1 when there is no preview output.
    static int previewChannel(const Layout& layout) noexcept;
    // The same for a process buffer of `bufferChannels` channels.
    static int previewChannel(const juce::AudioProcessor& processor, int bufferChannels) noexcept;
};
