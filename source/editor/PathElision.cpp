#include "editor/PathElision.h"

namespace PathElision
{
namespace
{
const juce::String ellipsis = juce::String::charToString((juce::juce_wchar)0x2026);

bool isSeparator(juce::juce_wchar c)
{
    return c == '/' || c == '\\';
}

// The start of the file name: just after the last separator that has something after it.
int fileNameStart(const juce::String& path)
{
    for (int i = path.length() - 2; i >= 0; --i)
        if (isSeparator(path[i]))
            return i + 1;
    return 0;
}
} // namespace

juce::String fit(const juce::String& path, float width, const WidthOf& widthOf)
{
    if (widthOf(path) <= width)
        return path;

    // From the longest tail to the shortest: the tail starts at the separator before a folder, so
    // the folders after the ellipsis are whole ones.
    const auto nameStart = fileNameStart(path);
    juce::String best;
    for (int i = nameStart - 1; i >= 0; --i)
    {
        if (!isSeparator(path[i]))
            continue;
        const auto candidate = ellipsis + path.substring(i);
        if (widthOf(candidate) > width)
            break;
        best = candidate;
    }
    if (best.isNotEmpty())
        return best;

    // Not even "…/name" fits: the file name's end, which carries its extension.
    const auto name = path.substring(nameStart);
    for (int start = 0; start < name.length(); ++start)
    {
        const auto candidate = ellipsis + name.substring(start);
        if (widthOf(candidate) <= width)
            return candidate;
    }
    return widthOf(ellipsis) <= width ? ellipsis : juce::String();
}

juce::String fit(const juce::String& path, float width, const juce::Font& font)
{
    return fit(path, width, [&font](const juce::String& text) { return font.getStringWidthFloat(text); });
}
} // namespace PathElision
