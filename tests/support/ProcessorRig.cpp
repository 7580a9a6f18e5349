#include "support/ProcessorRig.h"

ProcessorRig::ProcessorRig(int samplesPerBlock, double rate, bool realtimeRun)
    : PlayerRig(samplesPerBlock, rate, realtimeRun)
{
    processor.setNonRealtime(!realtime);
    processor.setRateAndBufferSizeDetails(hostRate, samplesPerBlock);
    if (realtime)
        processor.prepareToPlay(hostRate, samplesPerBlock);
}

void ProcessorRig::renderInto(juce::AudioBuffer<float>& block, const juce::MidiBuffer& midi)
{
    // A test may also hand the processor a play head of its own.
    if (playHead != nullptr)
        processor.setPlayHead(playHead);
    auto midiCopy = midi;
    processor.processBlock(block, midiCopy);
}
