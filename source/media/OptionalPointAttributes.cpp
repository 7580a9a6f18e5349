/*
 * Carries the hot cues, segue and intro of SettingsStore::Points to and from XML attributes.
 * forEachPoint yields each attribute name with an index, and pointAt turns that index into the
 * matching field. Every public function walks that same sequence, so the two must change together.
 */
#include "media/OptionalPointAttributes.h"

#include "common/NumberText.h"

#include <functional>

namespace
{
// Each optional point with its attribute name, in the order they are written.
void forEachPoint(const std::function<void(const juce::String& name, int index)>& visit)
{
    // Hot cue i is named from i + 1, so index 0 is "hot1"; numHotCues itself is the segue and
    // numHotCues + 1 the intro.
    for (int i = 0; i < SettingsStore::Points::numHotCues; ++i)
        visit(OptionalPointAttributes::hotCueName(i + 1), i);
    visit("segue", SettingsStore::Points::numHotCues);
    visit("intro", SettingsStore::Points::numHotCues + 1);
}

float& pointAt(SettingsStore::Points& points, int index)
{
    // Any index past numHotCues reaches the intro.
    if (index < SettingsStore::Points::numHotCues)
        return points.hotCues[(size_t)index];
    return index == SettingsStore::Points::numHotCues ? points.segue : points.intro;
}

float pointAt(const SettingsStore::Points& points, int index)
{
    // Shares the index mapping with the writable overload; the value is returned by copy, so
    // nothing is written through it.
    return pointAt(const_cast<SettingsStore::Points&>(points), index);
}
} // namespace

namespace OptionalPointAttributes
{
juce::String hotCueName(int n)
{
    return "hot" + juce::String(n);
}

void write(juce::XmlElement& element, const SettingsStore::Points& points)
{
    forEachPoint(
        [&](const juce::String& name, int index)
        {
            const auto seconds = pointAt(points, index);
            // An unset point removes its attribute, so clearing a point shows in the element.
            if (OptionalPoint::isSet(seconds))
                element.setAttribute(name, NumberText::format((double)seconds));
            else
                element.removeAttribute(name);
        });
}

void read(const juce::XmlElement& element, SettingsStore::Points& points)
{
    forEachPoint(
        [&](const juce::String& name, int index)
        {
            // parseFloat reads text that is no number ("", "nan", "inf", "x") as 0: such text must not
            // set a point at the track's start.
            const auto text = element.getStringAttribute(name);
            // normalised then turns a parsed value that is negative or not finite into unset as
            // well.
            pointAt(points, index) = text.containsAnyOf("0123456789")
                                         ? OptionalPoint::normalised(NumberText::parseFloat(text))
                                         : OptionalPoint::unset;
        });
}

bool same(const SettingsStore::Points& a, const SettingsStore::Points& b)
{
    bool equal = true;
    // Once one pair differs, equal stays false for the rest of the walk.
    forEachPoint([&](const juce::String&, int index)
                 { equal = equal && OptionalPoint::same(pointAt(a, index), pointAt(b, index)); });
    return equal;
}

void removeThoseMissingFrom(juce::XmlElement& target, const juce::XmlElement& source)
{
    forEachPoint(
        [&](const juce::String& name, int)
        {
            // Only removes, never adds, so target keeps every point that source also has.
            if (!source.hasAttribute(name))
                target.removeAttribute(name);
        });
}
} // namespace OptionalPointAttributes
