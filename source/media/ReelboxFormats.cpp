/*
 * Registers JUCE's basic formats, then SndfileAudioFormat without making it the default.
 */
#include "media/ReelboxFormats.h"

#include "media/SndfileAudioFormat.h"

namespace ReelboxFormats
{
void registerAll(juce::AudioFormatManager& manager)
{
    manager.registerBasicFormats();
    manager.registerFormat(new SndfileAudioFormat(), false);
}
} // namespace ReelboxFormats
