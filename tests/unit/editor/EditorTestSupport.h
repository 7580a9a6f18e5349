#pragma once

#include "lookandfeel/ZelvarLightLookAndFeel.h"
#include "plugin/ReplayProcessor.h"
#include "support/AudioFixtures.h"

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

// Makes the theme the framework's default while it exists, as the editor does.
struct ScopedDefaultTheme
{
    ScopedDefaultTheme() { juce::Desktop::getInstance().setDefaultLookAndFeel(&theme); }
    ~ScopedDefaultTheme() { juce::Desktop::getInstance().setDefaultLookAndFeel(nullptr); }

    ZelvarLightLookAndFeel theme;
};

inline juce::Image blankImage(int width, int height, juce::Colour background = juce::Colours::black)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    juce::Graphics g(image);
    g.fillAll(background);
    return image;
}

inline bool closeTo(juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    return std::abs(actual.getRed() - expected.getRed()) <= tolerance &&
           std::abs(actual.getGreen() - expected.getGreen()) <= tolerance &&
           std::abs(actual.getBlue() - expected.getBlue()) <= tolerance;
}

inline int countPixels(const juce::Image& image, juce::Rectangle<int> area,
                       const std::function<bool(juce::Colour)>& predicate)
{
    area = area.getIntersection(image.getBounds());
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (predicate(image.getPixelAt(x, y)))
                ++count;
    return count;
}

// An opaque colour drawn at the given alpha byte over an opaque background.
inline juce::Colour blended(juce::Colour background, juce::Colour colour, juce::uint8 alpha)
{
    return background.overlaidWith(colour.withAlpha(alpha));
}

inline juce::Component* findChildNamed(juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
        if (child->getName() == name)
            return child;
    return nullptr;
}
} // namespace editortest

// Prints colours as ARGB hex in assertion messages.
namespace juce
{
inline void PrintTo(const Colour& colour, std::ostream* os)
{
    *os << "0x" << colour.toString().toStdString();
}
} // namespace juce
