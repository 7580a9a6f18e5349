#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <ostream>

// Drawing is tested by its pixels: helpers to paint into, count and compare them, and to keep a
// picture as a PNG for a person to look at.
namespace pixels
{
inline juce::Image blankImage(int width, int height, juce::Colour background = juce::Colours::black)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    juce::Graphics g(image);
    g.fillAll(background);
    return image;
}

inline juce::Image transparentImage(int width, int height)
{
    return juce::Image(juce::Image::ARGB, width, height, true);
}

// Red, green and blue each within `tolerance`; alpha is not compared.
bool closeTo(juce::Colour actual, juce::Colour expected, int tolerance = 2);

// The pixels of `area` (clipped to the image) for which the predicate holds.
int countPixels(const juce::Image& image, juce::Rectangle<int> area,
                const std::function<bool(juce::Colour)>& predicate);

// An opaque colour drawn at the given alpha byte over an opaque background.
inline juce::Colour blended(juce::Colour background, juce::Colour colour, juce::uint8 alpha)
{
    return background.overlaidWith(colour.withAlpha(alpha));
}

// The contrast ratio of two opaque colours as the web's readability guidelines define it (1 to 21;
// body text needs at least 4.5).
double contrastRatio(juce::Colour a, juce::Colour b);

// The strongest contrast any pixel of `area` has against `background`: for text drawn on it, the
// contrast of the glyphs' solid cores.
double strongestContrast(const juce::Image& image, juce::Rectangle<int> area, juce::Colour background);

// <build>/evidence, where the pictures for people go (the test programs live in <build>/tests).
juce::File evidenceFolder();

// Replaces the file with the image as PNG; false when it cannot be written.
bool savePng(const juce::Image& image, const juce::File& file);
} // namespace pixels

// Prints colours as ARGB hex in assertion messages.
namespace juce
{
inline void PrintTo(const Colour& colour, std::ostream* os)
{
    *os << "0x" << colour.toString().toStdString();
}
} // namespace juce
