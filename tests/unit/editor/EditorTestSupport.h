#pragma once

#include "lookandfeel/ZelvarLightLookAndFeel.h"
#include "plugin/ReelboxProcessor.h"
#include "support/AudioFixtures.h"
#include "support/PixelChecks.h"
#include "support/ScopedDefaultTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>

namespace editortest
{
// A mouse event on `target` from the main mouse source, as the framework would deliver it; a drag
// when the position differs from where the button went down.
inline juce::MouseEvent mouseEvent(juce::Component& target, juce::Point<float> position,
                                   juce::Point<float> downPosition, juce::ModifierKeys modifiers = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target,
                            now, downPosition, now, 1, position != downPosition);
}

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
    ReelboxProcessor processor;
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
// Counts the repaints that reach the component it is set on (its children's included).
struct RepaintCounter : juce::CachedComponentImage
{
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++repaints;
        return true;
    }
    bool invalidate(const juce::Rectangle<int>&) override
    {
        ++repaints;
        return true;
    }
    void releaseResources() override {}
    int repaints = 0;
};
} // namespace editortest
