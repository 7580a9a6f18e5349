/*
 * Both painters use the shared colour and plain filled rectangles, with no outline.
 */
#include "editor/StopMarkSymbol.h"

namespace StopMarkSymbol
{
int paintInRow(juce::Graphics& g, int left, int height)
{
    // Row height less 8, kept between 2 and rowSquareSide: a 12-pixel row gets 4 and a 6-pixel row
    // gets 2.
    const auto side = juce::jmax(2, juce::jmin(rowSquareSide, height - 8));
    g.setColour(juce::Colour(colourArgb));
    g.fillRect(left, (height - side) / 2, side, side);
    return left + side + 4;
}

void paintAtTrackEnd(juce::Graphics& g, float endX, juce::Rectangle<float> area)
{
    g.setColour(juce::Colour(colourArgb));
    g.fillRect(juce::Rectangle<float>(endX - barWidth, area.getY(), barWidth, area.getHeight()));
    g.fillRect(juce::Rectangle<float>(endX - barSquareSide, area.getY(), barSquareSide, barSquareSide));
}
} // namespace StopMarkSymbol
