// Compiled into the plug-in's shared-code target, where the format wrappers look for the factory.
#include "plugin/ReplayProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ReplayProcessor();
}
