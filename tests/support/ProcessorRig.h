#pragma once

#include "plugin/ReelboxProcessor.h"
#include "support/EngineRig.h"

// The plug-in's processor, driven through processBlock as a host drives it, for the tests of what
// the shell adds (its parameters, its state chunk) and of the editor, which needs a processor.
// Non-real-time by default, as a bounce runs; a real-time rig is prepared as a host prepares the
// plug-in.
class ProcessorRig : public PlayerRig
{
public:
    explicit ProcessorRig(int blockSize, double hostRate = fileRate, bool realtime = false);

    ReelboxProcessor processor;
    ReelboxEngine& engine = processor.getEngine();

protected:
    ReelboxEngine& player() override { return engine; }
    void renderInto(juce::AudioBuffer<float>& block, const juce::MidiBuffer& midi) override;
};
