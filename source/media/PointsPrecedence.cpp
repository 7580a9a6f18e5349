/*
 * Decides which of two records of a file's points wins, by comparing their edit times, with 0 or
 * less counting as no time.
 */
#include "media/PointsPrecedence.h"

namespace PointsPrecedence
{
EntryChoice chooseForEntry(const std::optional<SettingsStore::Points>& stored,
                           const std::optional<SettingsStore::Points>& carried)
{
    if (!stored.has_value())
        return {carried, carried.has_value()};
    // E.g. stored edited at 100 and carried at 200 gives the carried points; carried at 100, or
    // stored at 0, gives the stored ones.
    if (!carried.has_value() || stored->editedMs <= 0 || carried->editedMs <= stored->editedMs)
        return {stored, false};

    auto points = *carried;
    points.fadeIn = stored->fadeIn;
    points.fadeOut = stored->fadeOut;
    return {points, true};
}

bool diskEditIsLater(juce::int64 oursEditedMs, juce::int64 onDiskEditedMs)
{
    // Ours is clamped to 0, so ours 0 and disk 5 gives true, and both 0 gives false.
    return onDiskEditedMs > juce::jmax<juce::int64>(0, oursEditedMs);
}
} // namespace PointsPrecedence
