#include "FuzzSandbox.h"
#include "FuzzTargets.h"

#include "plugin/ReplayProcessor.h"

#include <climits>

namespace
{
struct RestoredState
{
    int uiWidth;
    int uiHeight;
    float gain;
    float delay;

    // Compared as numbers: -0 and 0 are the same setting.
    bool operator==(const RestoredState& other) const
    {
        return uiWidth == other.uiWidth && uiHeight == other.uiHeight && gain == other.gain &&
               delay == other.delay;
    }
};

RestoredState stateOf(ReplayProcessor& processor)
{
    return {processor.uiWidth, processor.uiHeight,
            processor.getParameterValue(ReplayProcessor::gainParameterIndex),
            processor.getParameterValue(ReplayProcessor::delayParameterIndex)};
}
} // namespace

// The host hands back whatever it stored in a project, or whatever a damaged project holds.
int fuzzStateChunk(const std::uint8_t* data, std::size_t size)
{
    fuzzsandbox::folder();
    static auto* processor = new ReplayProcessor();
    if (size > INT_MAX)
        return 0;

    processor->setStateInformation(data, (int)size);
    const auto restored = stateOf(*processor);

    // Whatever was restored, saving and restoring it again must change nothing.
    juce::MemoryBlock saved;
    processor->getStateInformation(saved);
    processor->setStateInformation(saved.getData(), (int)saved.getSize());
    if (!(stateOf(*processor) == restored))
        fuzzsandbox::fail("a restored state does not survive a save and a restore");
    return 0;
}
