#include "FuzzSandbox.h"
#include "FuzzTargets.h"

#include "common/SafeXmlParser.h"
#include "common/StateChunk.h"
#include "plugin/ReelboxProcessor.h"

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

// The chunk's "playlist" element as text (the four values are compared as numbers above).
juce::String playlistTextOf(const juce::MemoryBlock& chunk)
{
    const auto xml = StateChunk::unwrap(chunk.getData(), (int)chunk.getSize());
    if (xml == nullptr || xml->getNumChildElements() != 1)
        fuzzsandbox::fail("a saved chunk does not hold one playlist element");
    return xml->getChildElement(0)->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

RestoredState stateOf(ReelboxProcessor& processor)
{
    return {processor.uiWidth, processor.uiHeight,
            processor.getParameterValue(ReelboxProcessor::gainParameterIndex),
            processor.getParameterValue(ReelboxProcessor::delayParameterIndex)};
}
} // namespace

// The host hands back whatever it stored in a project, or whatever a damaged project holds.
int fuzzStateChunk(const std::uint8_t* data, std::size_t size)
{
    fuzzsandbox::folder();
    static auto* processor = new ReelboxProcessor();
    if (size > INT_MAX)
        return 0;

    processor->setStateInformation(data, (int)size);
    const auto restored = stateOf(*processor);

    // Whatever was restored, saving and restoring it again must change nothing: neither the values
    // nor the playlist's part of the chunk, which before the playlist is applied is written from the
    // restored one.
    juce::MemoryBlock saved;
    processor->getStateInformation(saved);
    processor->setStateInformation(saved.getData(), (int)saved.getSize());
    if (!(stateOf(*processor) == restored))
        fuzzsandbox::fail("a restored state does not survive a save and a restore");
    juce::MemoryBlock savedAgain;
    processor->getStateInformation(savedAgain);
    if (playlistTextOf(savedAgain) != playlistTextOf(saved))
        fuzzsandbox::fail("a restored playlist is not saved back as it was restored");

    // Once applied, the playlist holds the restored paths in order (missing files included) with
    // the restored settings; only the points may differ, where data.xml knows a file.
    const auto before = processor->getEngine().capturePlaylistState();
    if (!processor->getEngine().waitForRestore(60000))
        fuzzsandbox::fail("a restored playlist was not applied");
    const auto after = processor->getEngine().capturePlaylistState();
    if (after.entries.size() != before.entries.size() || after.current != before.current ||
        after.volume != before.volume || after.looping != before.looping || after.quality != before.quality ||
        after.followHost != before.followHost)
        fuzzsandbox::fail("the applied playlist is not the restored one");
    for (size_t i = 0; i < after.entries.size(); ++i)
        if (after.entries[i].path != before.entries[i].path)
            fuzzsandbox::fail("the applied playlist changed a path");
    return 0;
}
