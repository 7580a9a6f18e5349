#include "media/StoredElementMerge.h"

#include "media/OptionalPointAttributes.h"
#include "media/PointsPrecedence.h"

namespace
{
// The cached figures of one version of the file travel together: ours replace the file's whole set,
// so that a figure we dropped for a newer version never stays there under the newer size and time.
void copyFigures(juce::XmlElement& theirs, const juce::XmlElement& ours)
{
    if (!ours.hasAttribute("size"))
        return;
    for (const auto* name : {"lufs", "truepeak", "frames", "size", "mtime"})
        if (ours.hasAttribute(name))
            theirs.setAttribute(name, ours.getStringAttribute(name));
        else
            theirs.removeAttribute(name);
}
} // namespace

namespace StoredElementMerge
{
juce::int64 editTimeOf(const juce::XmlElement& element)
{
    return juce::jmax<juce::int64>(0, element.getStringAttribute("edited").getLargeIntValue());
}

// What a save sets on the file's element of a key we changed: all our attributes, or, when the
// file's points were edited after ours, only those that are no points (the path and the figures).
void mergeInto(juce::XmlElement& theirs, const juce::XmlElement& ours)
{
    if (!PointsPrecedence::diskEditIsLater(editTimeOf(ours), editTimeOf(theirs)))
    {
        for (int i = 0; i < ours.getNumAttributes(); ++i)
            theirs.setAttribute(ours.getAttributeName(i), ours.getAttributeValue(i));
        // A point we cleared has no attribute left: the file's copy loses it too.
        OptionalPointAttributes::removeThoseMissingFrom(theirs, ours);
    }
    else
    {
        theirs.setAttribute("name", ours.getStringAttribute("name"));
    }
    copyFigures(theirs, ours);
}
} // namespace StoredElementMerge
