/*
 * Registers JUCE's basic formats, then the libsndfile-backed format, on one format manager.
 */
#include "playlist/ReelboxFormats.h"

#include "playlist/SndfileAudioFormat.h"

namespace ReelboxFormats
{
void registerAll(juce::AudioFormatManager& manager)
{
    manager.registerBasicFormats();
    manager.registerFormat(new SndfileAudioFormat(), false);
}
} // namespace ReelboxFormats
