/*
 * Helpers for drawing tests: they scan an image area pixel by pixel to count or to compare
 * contrast, measure contrast with the web guidelines' luminance formula, and save pictures as PNG.
 */
#include "support/PixelChecks.h"

#include <cmath>
#include <cstdlib>

namespace pixels
{
bool closeTo(juce::Colour actual, juce::Colour expected, int tolerance)
{
    // The byte channels are promoted to int before subtracting, so the difference cannot wrap: red
    // 10 against 12 differs by 2 and passes the default tolerance.
    return std::abs(actual.getRed() - expected.getRed()) <= tolerance &&
           std::abs(actual.getGreen() - expected.getGreen()) <= tolerance &&
           std::abs(actual.getBlue() - expected.getBlue()) <= tolerance;
}

int countPixels(const juce::Image& image, juce::Rectangle<int> area,
                const std::function<bool(juce::Colour)>& predicate)
{
    // Clipping first keeps getPixelAt inside the image; an area wholly outside counts 0.
    area = area.getIntersection(image.getBounds());
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (predicate(image.getPixelAt(x, y)))
                ++count;
    return count;
}

namespace
{
double relativeLuminance(juce::Colour c)
{
    auto linear = [](juce::uint8 channel)
    {
        const auto v = channel / 255.0;
        // Each byte is scaled to 0..1 and taken from sRGB gamma to linear light before the
        // channels are weighted.
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.getRed()) + 0.7152 * linear(c.getGreen()) + 0.0722 * linear(c.getBlue());
}
} // namespace

double contrastRatio(juce::Colour a, juce::Colour b)
{
    const auto la = relativeLuminance(a);
    const auto lb = relativeLuminance(b);
    // The lighter luminance goes on top, so the order of a and b does not matter: white against
    // black gives 1.05 / 0.05 = 21.
    return (juce::jmax(la, lb) + 0.05) / (juce::jmin(la, lb) + 0.05);
}

double strongestContrast(const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
{
    area = area.getIntersection(image.getBounds());
    // 1.0 is the ratio of equal colours, so an empty area reports no contrast.
    double strongest = 1.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            strongest = juce::jmax(strongest, contrastRatio(image.getPixelAt(x, y), background));
    return strongest;
}

juce::File evidenceFolder()
{
    const auto programFolder =
        juce::File::getSpecialLocation(juce::File::currentExecutableFile).getParentDirectory();
    const auto buildFolder = programFolder.getParentDirectory();
    return (buildFolder.getChildFile("CMakeCache.txt").existsAsFile() ? buildFolder : programFolder)
        .getChildFile("evidence");
}

bool savePng(const juce::Image& image, const juce::File& file)
{
    // A FileOutputStream writes at the end of an existing file, so the old file is deleted first
    // to replace it rather than append.
    file.deleteFile();
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream(image, stream);
}
} // namespace pixels
