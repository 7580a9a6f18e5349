#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

// A file's path shortened to a width so that its file name stays in sight: the leading folders give
// way first ("…/deep/song.wav" keeps as many of the last folders as fit), and only when even
// "…/song.wav" is too wide does the start of the file name go ("…ong.wav"). A path that fits is
// left whole. Both "/" and "\" separate folders.
namespace PathElision
{
using WidthOf = std::function<float(const juce::String&)>;

// The path as it fits in `width`, measured by `widthOf`; empty when not even "…" fits.
juce::String fit(const juce::String& path, float width, const WidthOf& widthOf);
// The same, measured in `font`.
juce::String fit(const juce::String& path, float width, const juce::Font& font);
} // namespace PathElision
