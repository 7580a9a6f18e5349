/*
 * Answers the layout questions JUCE asks about this plug-in's buses, and finds where the preview's
 * two channels sit in the process buffer, either from a proposed layout or from a live processor
 * on the audio thread.
 */
#include "plugin/OutputBuses.h"

bool OutputBuses::isSupported(const Layout& layout, bool standalone)
{
    // A main input wider than mono, or any output bus count other than two, is refused.
    if (layout.getMainInputChannelSet().size() > 1 || layout.outputBuses.size() != 2)
        return false;
    const auto main = layout.getMainOutputChannelSet();
    const auto preview = layout.getChannelSet(false, 1);
    if (main == juce::AudioChannelSet::stereo())
        return preview.isDisabled() || preview == juce::AudioChannelSet::stereo();
    // A four-channel main bus with the preview disabled is accepted only in the standalone player,
    // where that device's channels 3-4 carry the preview.
    return standalone && main.size() == 4 && preview.isDisabled();
}

int OutputBuses::previewChannel(const Layout& layout) noexcept
{
    if (layout.outputBuses.size() < 2)
        return -1;
    if (layout.getChannelSet(false, 1) == juce::AudioChannelSet::stereo())
        return layout.getMainOutputChannelSet().size();
    return layout.getMainOutputChannelSet().size() == 4 ? 2 : -1;
}

int OutputBuses::previewChannel(const juce::AudioProcessor& processor, int bufferChannels) noexcept
{
    // Read from the buses themselves: a layout copy would allocate on the audio thread.
    const auto* main = processor.getBus(false, 0);
    const auto* preview = processor.getBus(false, 1);
    if (main == nullptr)
        return -1;
    if (preview != nullptr && preview->isEnabled() && preview->getNumberOfChannels() == 2)
        return processor.getChannelIndexInProcessBlockBuffer(false, 1, 0);
    const bool standalone = processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
    // Example: a standalone run with a stereo main bus, a disabled preview and a 6-channel buffer
    // gives 2; the same as a plug-in gives -1.
    return main->getNumberOfChannels() == 4 || (standalone && bufferChannels >= 4) ? 2 : -1;
}
