// The standalone's desktop icon (packaging/reelbox.svg) as a desktop draws it: the SVG parses with
// JUCE's own reader, and its parts lie where the design puts them, in the plug-in's colours.
#include "lookandfeel/ZelvarLightLookAndFeel.h"
#include "support/PixelChecks.h"

#include <gtest/gtest.h>

TEST(DesktopIcon, DrawsTheReelInTheProductsColours)
{
    const auto svg = juce::parseXML(juce::File(REELBOX_ICON_SVG));
    ASSERT_NE(svg, nullptr);
    const auto icon = juce::Drawable::createFromSVG(*svg);
    ASSERT_NE(icon, nullptr);

    constexpr int size = 256;
    auto image = pixels::transparentImage(size, size);
    {
        juce::Graphics g(image);
        // At the SVG's own coordinates: its view box is the picture.
        icon->draw(g, 1.0f);
    }
    pixels::savePng(image, pixels::evidenceFolder().getChildFile("reelbox-icon.png"));

    const juce::Colour navy(ZelvarLightLookAndFeel::baseColourArgb);
    const juce::Colour orange(0xffffa500);
    const juce::Colour lightBlue(0xffadd8e6);
    struct Spot
    {
        int x, y;
        juce::Colour colour;
        const char* what;
    };
    const Spot spots[] = {
        {20, 128, navy, "the tile, in the window's base colour"},
        {128, 36, orange, "the reel's rim"},
        {128, 48, juce::Colour(0xff1d3550), "the reel's face"},
        {128, 70, navy, "a hole in the reel"},
        {128, 99, orange, "the hub"},
        {128, 108, navy, "the spindle hole"},
        {128, 192, navy, "the gap between reel and waveform"},
        {114, 204, lightBlue, "a bar of the waveform"},
        {123, 224, orange, "the waveform's base line"},
    };
    for (const auto& spot : spots)
        EXPECT_TRUE(pixels::closeTo(image.getPixelAt(spot.x, spot.y), spot.colour, 4))
            << spot.what << " at " << spot.x << "," << spot.y << ": "
            << image.getPixelAt(spot.x, spot.y).toString();

    // The rounded tile leaves its corners clear.
    EXPECT_EQ(image.getPixelAt(2, 2).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(size - 3, size - 3).getAlpha(), 0);
}
