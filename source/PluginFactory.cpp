// Compiled into the plug-in's shared-code target, where the format wrappers look for the factory.
// The only place that joins the engine and the editor.
#include "editor/ReelboxEditor.h"
#include "plugin/ReelboxProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    ReelboxEditor::installAsProcessorEditor();
    return new ReelboxProcessor();
}
