#pragma once

#include "lookandfeel/ZelvarLightLookAndFeel.h"
#include "plugin/ReplayProcessor.h"
#include "support/AudioFixtures.h"
#include "support/PixelChecks.h"
#include "support/ScopedDefaultTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>

namespace editortest
{
// A processor with a playlist of short WAV files written for the test.
struct ProcessorWithTracks
{
    PlaylistEntry* addTrack(const juce::String& name, double seconds, double sampleRate = 8000.0,
                            int numChannels = 1,
                            const fixtures::SampleGenerator& generator = fixtures::constant(0.0f))
    {
        const auto file = folder.file(uniqueFolderName + "/" + name);
        const auto numSamples = (juce::int64)(seconds * sampleRate);
        EXPECT_TRUE(fixtures::writeAudioFile(file, sampleRate, numChannels, numSamples, generator, 16));
        processor.addFile(file);
        return processor.getEntry(processor.getNumEntries() - 1);
    }

    fixtures::TempFolder folder;
    // Tracks get paths of their own, so that points stored in data.xml by an earlier test of the
    // same process never come back.
    const juce::String uniqueFolderName = juce::Uuid().toString();
    ReplayProcessor processor;
};

using ::ScopedDefaultTheme;

using pixels::blankImage;
using pixels::blended;
using pixels::closeTo;
using pixels::countPixels;

inline juce::Component* findChildNamed(juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
        if (child->getName() == name)
            return child;
    return nullptr;
}
} // namespace editortest
