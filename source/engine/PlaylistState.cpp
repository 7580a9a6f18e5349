#include "engine/PlaylistState.h"

#include "common/NumberText.h"

#include "media/OptionalPointAttributes.h"
#include <cmath>

namespace
{
const char* const fileTag = "file";

juce::String flagText(bool value)
{
    return value ? "1" : "0";
}

bool readFlag(const juce::XmlElement& element, const char* name, bool fallback)
{
    if (!element.hasAttribute(name))
        return fallback;
    return NumberText::parseInt(element.getStringAttribute(name)) != 0;
}

// A point is a time in the track: anything that is no number or lies before the start reads as 0
// (the player clamps points beyond the end itself).
float readPoint(const juce::XmlElement& element, const char* name)
{
    return juce::jmax(0.0f, NumberText::parseFloat(element.getStringAttribute(name)));
}
} // namespace

std::unique_ptr<juce::XmlElement> PlaylistState::toXml() const
{
    auto element = std::make_unique<juce::XmlElement>(tagName);
    writeSettings(*element);
    for (const auto& entry : entries)
    {
        auto* file = element->createNewChildElement(fileTag);
        file->setAttribute("name", entry.path);
        file->setAttribute("cue", NumberText::format((double)entry.points.cue));
        file->setAttribute("p1", NumberText::format((double)entry.points.loopStart));
        file->setAttribute("p2", NumberText::format((double)entry.points.loopEnd));
        if (entry.stopMark)
            file->setAttribute("stop", "1");
        // Last and only while set, as in data.xml: a project without them keeps its bytes.
        OptionalPointAttributes::write(*file, entry.points);
        if (entry.points.editedMs > 0)
            file->setAttribute("edited", juce::String(entry.points.editedMs));
    }
    return element;
}

PlaylistState PlaylistState::fromXml(const juce::XmlElement* element)
{
    PlaylistState state;
    if (element == nullptr)
        return state;

    for (const auto* child : element->getChildIterator())
    {
        // Exact tag names, as in a playlist file; an entry without a path has nothing to play.
        if (child->getTagName() != fileTag)
            continue;
        const auto path = child->getStringAttribute("name");
        if (path.isEmpty())
            continue;
        SettingsStore::Points points{readPoint(*child, "cue"), readPoint(*child, "p1"),
                                     readPoint(*child, "p2")};
        OptionalPointAttributes::read(*child, points);
        points.editedMs = juce::jmax<juce::int64>(0, child->getStringAttribute("edited").getLargeIntValue());
        state.entries.push_back({path, points, readFlag(*child, "stop", false)});
    }
    state.readSettings(*element);
    return state;
}

void PlaylistState::writeSettings(juce::XmlElement& element) const
{
    element.setAttribute("current", juce::String(current));
    element.setAttribute("volume", NumberText::format((double)volume));
    element.setAttribute("looping", flagText(looping));
    element.setAttribute("quality", toText(quality));
    element.setAttribute("followHost", flagText(followHost));
    if (followTimeline)
        element.setAttribute("timeline", "1");
    if (timelineStartSeconds > 0.0)
        element.setAttribute("timelineStart", NumberText::format(timelineStartSeconds));
}

void PlaylistState::readSettings(const juce::XmlElement& element)
{
    // An index outside the list leaves the choice to the player: the first entry plays first.
    if (element.hasAttribute("current"))
    {
        const auto index = NumberText::parseInt(element.getStringAttribute("current"));
        current = juce::isPositiveAndBelow(index, (int)entries.size()) ? index : -1;
    }
    if (element.hasAttribute("volume"))
        volume =
            juce::jlimit(0.0f, largestVolume, NumberText::parseFloat(element.getStringAttribute("volume")));
    looping = readFlag(element, "looping", looping);
    quality = resamplingQualityFromText(element.getStringAttribute("quality")).value_or(quality);
    followHost = readFlag(element, "followHost", followHost);
    followTimeline = readFlag(element, "timeline", followTimeline);
    // A damaged number starts the list at 0, as a project without one does.
    if (element.hasAttribute("timelineStart"))
    {
        const auto start = NumberText::parse(element.getStringAttribute("timelineStart"));
        timelineStartSeconds = std::isfinite(start) && start > 0.0 ? start : 0.0;
    }
}
