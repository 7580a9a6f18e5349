/*
 * Drives the transport panel's PREVIEW button from the engine's PreviewState atomics. A left click
 * toggles the preview on the entry the panel shows and offers the action to the MIDI map's
 * learning. A right click builds a volume menu from the static choices and applies the chosen one
 * asynchronously. refresh() mirrors the playing flag and picks a tooltip from the output, wrapper
 * and failure flags.
 */
#include "editor/PreviewButton.h"

#include "engine/TransportActions.h"
#include "plugin/ReelboxProcessor.h"

namespace
{
// Menu item ids start here, so the volume at choice index i gets id 100 + i and the disabled
// notice's -1 never matches one.
constexpr int firstVolumeItem = 100;

juce::String volumeText(float decibels)
{
    // Whole decibels only, with no plus sign: 6.0 shows as "6 dB" and -10.0 as "-10 dB".
    return decibels == 0.0f ? juce::String("0 dB") : juce::String(juce::roundToInt(decibels)) + " dB";
}
} // namespace

PreviewButton::PreviewButton(ReelboxProcessor& owner, std::function<const PlaylistEntry*()> entryShown)
    : juce::TextButton("previewButton")
    , processor(owner)
    , shownEntry(std::move(entryShown))
{
    setButtonText(TransportActions::of(TogglePreview).label);
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
    refresh();
}

const std::vector<float>& PreviewButton::volumeChoices()
{
    static const std::vector<float> choices{6.0f, 3.0f, 0.0f, -3.0f, -6.0f, -10.0f, -20.0f};
    return choices;
}

juce::PopupMenu PreviewButton::createMenu(const PreviewState& preview)
{
    juce::PopupMenu volumes;
    const auto gain = preview.gain.load();
    for (size_t i = 0; i < volumeChoices().size(); ++i)
    {
        const auto decibels = volumeChoices()[i];
        // Compares linear gains within a small tolerance, so -6 dB (about 0.501) is ticked only
        // when the stored gain came from that choice; a gain set elsewhere ticks nothing.
        const auto ticked = std::abs(juce::Decibels::decibelsToGain(decibels) - gain) < 1.0e-4f;
        volumes.addItem(firstVolumeItem + (int)i, volumeText(decibels), true, ticked);
    }
    juce::PopupMenu menu;
    menu.addSubMenu("Preview volume", volumes);
    if (!preview.outputConnected.load())
        menu.addItem(-1, "No preview output is connected", false, false);
    return menu;
}

void PreviewButton::applyMenuChoice(int itemId, PreviewState& preview)
{
    // The subtraction can wrap for low ids, which the range check rejects: 103 gives index 3 (-3
    // dB), while 0 (menu dismissed) and -1 change nothing.
    const auto index = (size_t)(itemId - firstVolumeItem);
    if (itemId >= firstVolumeItem && index < volumeChoices().size())
        preview.gain = juce::Decibels::decibelsToGain(volumeChoices()[index]);
}

juce::String PreviewButton::tooltipFor(bool outputConnected, bool standalone, bool failed)
{
    if (failed)
        return "The preview cannot read this file: it is missing, or not a file Reelbox can play.";
    if (outputConnected)
        return TransportActions::of(TogglePreview).tooltip;
    return standalone
               ? juce::String("No preview output: the audio device has fewer than 4 outputs. Choose "
                              "one with 4 or more in the audio settings; PREVIEW plays on outputs 3-4.")
               : juce::String("No preview output is connected: route the plug-in's second output bus "
                              "(\"Preview\", outputs 3-4) in the host to hear PREVIEW.");
}

void PreviewButton::refresh()
{
    const auto& preview = processor.getEngine().getPreview();
    setToggleState(preview.playing.load(), juce::dontSendNotification);
    const auto tooltip = tooltipFor(preview.outputConnected.load(),
                                    processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone,
                                    preview.failed.load());
    // Runs on every timer tick, so the tooltip is set only when its text changes.
    if (getTooltip() != tooltip)
        setTooltip(tooltip);
}

void PreviewButton::clicked(const juce::ModifierKeys& modifiers)
{
    auto& engine = processor.getEngine();
    if (modifiers.isPopupMenu())
    {
        // The menu answers after this call returns, and the button may be deleted by then.
        juce::Component::SafePointer<PreviewButton> safe(this);
        createMenu(engine.getPreview())
            .showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this),
                           [safe](int itemId)
                           {
                               if (safe != nullptr)
                                   applyMenuChoice(itemId, safe->processor.getEngine().getPreview());
                           });
        return;
    }
    // Without a callback for the shown entry, the engine is asked to toggle with null.
    engine.togglePreview(shownEntry != nullptr ? shownEntry() : nullptr);
    processor.midiMap.learn(TogglePreview);
    refresh();
}
