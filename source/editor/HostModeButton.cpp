#include "editor/HostModeButton.h"

#include "engine/TransportActions.h"
#include "plugin/ReelboxProcessor.h"

HostModeButton::HostModeButton(ReelboxProcessor& owner)
    : juce::ToggleButton("hostButton")
    , processor(owner)
{
    setClickingTogglesState(false);
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
    setTooltip(pluginTooltip());
    // The standalone plays on its own clock: there is no host transport to follow.
    if (processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
    {
        setEnabled(false);
        setTooltip(standaloneTooltip);
    }
    refresh();
}

juce::String HostModeButton::pluginTooltip()
{
    return juce::String(TransportActions::of(ToggleFollowHost).tooltip) +
           ". Right-click: follow its play and stop, or its timeline (the list laid out from the "
           "timeline's start: locates, loops and bounces play what lies there)";
}

juce::PopupMenu HostModeButton::createMenu(Mode current)
{
    juce::PopupMenu menu;
    menu.addItem((int)Mode::follow, "Follow the host's play and stop", true, current == Mode::follow);
    menu.addItem((int)Mode::timeline, "Timeline: the list laid out on the host's timeline", true,
                 current == Mode::timeline);
    return menu;
}

void HostModeButton::applyMenuChoice(int itemId, TransportState& transport) noexcept
{
    if (itemId == (int)Mode::follow || itemId == (int)Mode::timeline)
        transport.followTimeline = itemId == (int)Mode::timeline;
}

void HostModeButton::refresh()
{
    auto& transport = processor.getEngine().getTransport();
    setToggleState(isEnabled() && transport.followHost.load(), juce::dontSendNotification);
    const auto text = textFor(modeOf(transport));
    if (getButtonText() != text)
        setButtonText(text);
    if (isEnabled())
    {
        const auto tooltip = transport.followHost.load() && transport.timelineWithoutPosition.load()
                                 ? juce::String(noPositionTooltip)
                                 : pluginTooltip();
        if (getTooltip() != tooltip)
            setTooltip(tooltip);
    }
}

void HostModeButton::clicked(const juce::ModifierKeys& modifiers)
{
    if (!isEnabled())
        return;
    auto& transport = processor.getEngine().getTransport();
    if (modifiers.isPopupMenu())
    {
        juce::Component::SafePointer<HostModeButton> safe(this);
        createMenu(modeOf(transport))
            .showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this),
                           [safe](int itemId)
                           {
                               if (safe == nullptr)
                                   return;
                               applyMenuChoice(itemId, safe->processor.getEngine().getTransport());
                               safe->refresh();
                           });
        return;
    }
    processor.getEngine().performAction(ToggleFollowHost);
    refresh();
}
