#include "editor/WaveformCueMarks.h"

#include "engine/PlaylistEntry.h"

#include <array>
#include <cstring>

namespace
{
// Where a set point is drawn: within the track.
double shownTime(float seconds, float length)
{
    return juce::jlimit(0.0, (double)juce::jmax(0.0f, length), (double)seconds);
}

// A line over the whole height and a flag with the text, on top (hot cues) or at the bottom.
void paintMark(juce::Graphics& g, float x, juce::Rectangle<float> area, juce::Colour colour,
               const juce::String& text, bool flagOnTop)
{
    using namespace WaveformCueMarks;
    // Whole pixels, so that the line keeps its colour exactly instead of blending at its edges.
    const auto left = std::round(x - lineWidth / 2.0f);
    g.setColour(colour);
    g.fillRect(juce::Rectangle<float>(left, area.getY(), lineWidth, area.getHeight()));

    const juce::Font font(flagHeight - 2.0f, juce::Font::bold);
    const auto flagWidth = std::ceil(font.getStringWidthFloat(text)) + 4.0f;
    const auto flagTop = flagOnTop ? area.getY() : area.getBottom() - flagHeight;
    const juce::Rectangle<float> flag(left, flagTop, flagWidth, flagHeight);
    g.fillRect(flag);
    g.setColour(juce::Colours::black);
    g.setFont(font);
    g.drawText(text, flag, juce::Justification::centred, false);
}
} // namespace

namespace WaveformCueMarks
{
juce::Colour hotCueColour(int hotCue)
{
    static const std::array<juce::uint32, PlaylistEntry::numHotCues> colours{
        0xffff9100, // orange
        0xffffea00, // yellow
        0xff00e676, // green
        0xff00e5ff, // cyan
        0xff82b1ff, // blue
        0xffea80fc, // purple
        0xffff80ab, // pink
        0xffbcaaa4, // taupe
    };
    return juce::Colour(colours[(size_t)juce::jlimit(1, PlaylistEntry::numHotCues, hotCue) - 1]);
}

juce::Colour segueColour()
{
    return juce::Colour(0xffb2ff59); // light green
}

juce::Colour introColour()
{
    return juce::Colour(0xffc5a3ff); // lavender
}

void paint(juce::Graphics& g, const PlaylistEntry& entry, juce::Rectangle<float> area,
           const std::function<float(double)>& timeToX)
{
    const auto length = entry.getLength();
    if (const auto intro = entry.getIntro(); OptionalPoint::isSet(intro))
    {
        const auto from = timeToX(shownTime(entry.getCue(), length));
        const auto to = timeToX(shownTime(intro, length));
        if (to > from)
        {
            g.setColour(introColour().withAlpha(introShadeAlpha));
            g.fillRect(juce::Rectangle<float>(from, area.getY(), to - from, area.getHeight()));
        }
        paintMark(g, to, area, introColour(), "INTRO", false);
    }
    if (const auto segue = entry.getSegue(); OptionalPoint::isSet(segue))
        paintMark(g, timeToX(shownTime(segue, length)), area, segueColour(), "SEG", false);
    for (int n = 1; n <= PlaylistEntry::numHotCues; ++n)
        if (entry.hasHotCue(n))
            paintMark(g, timeToX(shownTime(entry.getHotCue(n), length)), area, hotCueColour(n),
                      juce::String(n), true);
}

juce::uint64 fingerprint(const PlaylistEntry& entry)
{
    // FNV-1a over the points' bits (an unset point is always the same NaN).
    juce::uint64 hash = 14695981039346656037ull;
    auto add = [&hash](float seconds)
    {
        juce::uint32 bits = 0;
        std::memcpy(&bits, &seconds, sizeof bits);
        hash = (hash ^ bits) * 1099511628211ull;
    };
    for (int n = 1; n <= PlaylistEntry::numHotCues; ++n)
        add(entry.getHotCue(n));
    add(entry.getSegue());
    add(entry.getIntro());
    add(entry.getCue());
    return hash;
}
} // namespace WaveformCueMarks
