/*
 * Builds the FADE button from its transport action row and turns its clicks into actions. A plain
 * click performs FadeOutAndStop and also arms that action's MIDI learn. A popup-menu click builds
 * a settings menu with two submenus from the engine's ShowSettings, and writes the chosen value
 * back when the asynchronous menu returns. Each item id is a submenu base plus the choice's index,
 * so applyMenuChoice decodes an id with the static choice lists alone, without the menu.
 */
#include "editor/FadeStopButton.h"

#include "engine/TransportActions.h"
#include "plugin/ReelboxProcessor.h"

namespace
{
// Item ids: the fade lengths from 100, the GO windows from 200, in the order of their choices.
constexpr int firstFadeItem = 100;
// Ten fade choices take ids 100 to 109 and five windows take 200 to 204, so the two ranges never
// overlap.
constexpr int firstWindowItem = 200;

juce::String windowText(float ms)
{
    // A window of 0 or less reads as off; any other value is rounded to whole milliseconds, so
    // 250.0 gives "250 ms".
    return ms <= 0.0f ? juce::String("Off: every press counts") : juce::String(juce::roundToInt(ms)) + " ms";
}
} // namespace

FadeStopButton::FadeStopButton(ReelboxProcessor& owner)
    : juce::TextButton("fadeStopButton")
    , processor(owner)
{
    const auto& row = TransportActions::of(FadeOutAndStop);
    setButtonText(row.label);
    setTooltip(row.tooltip);
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
}

const std::vector<float>& FadeStopButton::fadeLengthChoices()
{
    static const std::vector<float> choices{0.5f, 1.0f, 2.0f, 3.0f, 5.0f, 8.0f, 10.0f, 15.0f, 20.0f, 30.0f};
    return choices;
}

const std::vector<float>& FadeStopButton::goWindowChoices()
{
    static const std::vector<float> choices{0.0f, 100.0f, 250.0f, 500.0f, 1000.0f};
    return choices;
}

juce::PopupMenu FadeStopButton::createMenu(const ShowSettings& show)
{
    juce::PopupMenu fades;
    const auto fade = show.fadeToStopSeconds.load();
    for (size_t i = 0; i < fadeLengthChoices().size(); ++i)
    {
        const auto seconds = fadeLengthChoices()[i];
        // Lengths under a second show one decimal (0.5 gives "0.5 s") and the rest none (10.0
        // gives "10 s"); an item is ticked only where it equals the stored fade exactly.
        fades.addItem(firstFadeItem + (int)i, juce::String(seconds, seconds < 1.0f ? 1 : 0) + " s", true,
                      seconds == fade);
    }
    juce::PopupMenu windows;
    const auto window = show.goWindowMs.load();
    for (size_t i = 0; i < goWindowChoices().size(); ++i)
        windows.addItem(firstWindowItem + (int)i, windowText(goWindowChoices()[i]), true,
                        goWindowChoices()[i] == window);

    juce::PopupMenu menu;
    menu.addSubMenu("FADE fades out over", fades);
    menu.addSubMenu("Ignore a second PLAY, NEXT or PREVIOUS within", windows);
    return menu;
}

void FadeStopButton::applyMenuChoice(int itemId, ShowSettings& show)
{
    // Both indices are taken for every id; an id below a base wraps to a huge size_t, but the base
    // test runs first. For example, 203 passes the fade base test, fails on index 103, and then
    // gives window index 3, which is 500 ms. Id 0, from a dismissed menu, matches neither branch.
    const auto fadeIndex = (size_t)(itemId - firstFadeItem);
    const auto windowIndex = (size_t)(itemId - firstWindowItem);
    if (itemId >= firstFadeItem && fadeIndex < fadeLengthChoices().size())
        show.fadeToStopSeconds = fadeLengthChoices()[fadeIndex];
    else if (itemId >= firstWindowItem && windowIndex < goWindowChoices().size())
        show.goWindowMs = goWindowChoices()[windowIndex];
}

void FadeStopButton::clicked(const juce::ModifierKeys& modifiers)
{
    auto& engine = processor.getEngine();
    if (modifiers.isPopupMenu())
    {
        // The menu answers later, possibly after the button is gone, so the callback checks a
        // SafePointer before it reaches the processor.
        juce::Component::SafePointer<FadeStopButton> safe(this);
        createMenu(engine.getShowSettings())
            .showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this),
                           [safe](int itemId)
                           {
                               if (safe != nullptr)
                                   applyMenuChoice(itemId, safe->processor.getEngine().getShowSettings());
                           });
        return;
    }
    engine.performAction(FadeOutAndStop);
    // In learn mode, the next MIDI message is bound to FADE.
    processor.midiMap.learn(FadeOutAndStop);
}
