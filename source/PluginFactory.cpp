// Compiled into the plug-in's shared-code target, where the format wrappers look for the factory.
// The only place that joins the engine and the editor.
#include "editor/ReplayProcessorEditor.h"
#include "plugin/ReplayProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    ReplayProcessorEditor::installAsProcessorEditor();
    return new ReplayProcessor();
}
