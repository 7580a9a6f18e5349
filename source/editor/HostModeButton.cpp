/*
 * Drives the HOST toggle from the engine's TransportState. A plain click performs
 * ToggleFollowHost; a popup-menu click offers the follow and timeline modes and where the timeline
 * starts the list. Menu ids are the Mode values 1 and 2 and the StartItem values 10 to 12, and
 * applyMenuChoice decodes them with no menu at hand. A typed start goes through a modal
 * AlertWindow that the button owns. refresh derives the lit state, the text and the tooltip from
 * the transport after each change.
 */
#include "editor/HostModeButton.h"

#include "editor/TimelineStarts.h"

#include "engine/TransportActions.h"
#include "plugin/ReelboxProcessor.h"

HostModeButton::HostModeButton(ReelboxProcessor& owner)
    : juce::ToggleButton("hostButton")
    , processor(owner)
{
    // A click never flips the state by itself; refresh sets it from followHost.
    setClickingTogglesState(false);
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
    setTooltip(pluginTooltip());
    // The standalone plays on its own clock: there is no host transport to follow.
    if (processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
    {
        // While disabled, refresh neither lights the button nor replaces this tooltip.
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

juce::PopupMenu HostModeButton::createMenu(const TransportState& transport, double hostRate)
{
    const auto current = modeOf(transport);
    juce::PopupMenu menu;
    // The checked item is the current mode; using the Mode values as ids lets applyMenuChoice set
    // followTimeline directly from them.
    menu.addItem((int)Mode::follow, "Follow the host's play and stop", true, current == Mode::follow);
    menu.addItem((int)Mode::timeline, "Timeline: the list laid out on the host's timeline", true,
                 current == Mode::timeline);
    menu.addSeparator();
    const auto start = transport.timelineStartSeconds.load();
    menu.addSectionHeader("The list starts on the timeline at " + TimelineStarts::format(start));
    menu.addItem(startAtZeroItem, "Start at 0:00.0", true, start == 0.0);
    const auto host = hostSeconds(transport, hostRate);
    // The item is greyed out until the host has given a position, and its text says why.
    menu.addItem(startAtHostPositionItem,
                 "Start at the host's current position" +
                     (host.has_value() ? " (" + TimelineStarts::format(*host) + ")"
                                       : juce::String(" (none yet: play or locate the host first)")),
                 host.has_value(), false);
    menu.addItem(typeStartItem, "Start at a time you type...");
    return menu;
}

std::optional<double> HostModeButton::hostSeconds(const TransportState& transport, double hostRate) noexcept
{
    // A negative stored sample means no position yet; otherwise sample 96000 at a rate of 48000
    // gives 2.0 s.
    const auto sample = transport.lastHostSample.load();
    if (sample < 0 || hostRate <= 0.0)
        return std::nullopt;
    return (double)sample / hostRate;
}

void HostModeButton::applyMenuChoice(int itemId, TransportState& transport, double hostRate) noexcept
{
    // Choosing a mode writes only followTimeline and leaves followHost as it was.
    if (itemId == (int)Mode::follow || itemId == (int)Mode::timeline)
        transport.followTimeline = itemId == (int)Mode::timeline;
    else if (itemId == startAtZeroItem)
        transport.timelineStartSeconds = 0.0;
    else if (itemId == startAtHostPositionItem)
        if (const auto host = hostSeconds(transport, hostRate))
            transport.timelineStartSeconds = *host;
}

void HostModeButton::askForStart()
{
    // The button holds the prompt past this call; the modal callback resets it once it has been
    // answered.
    prompt = std::make_unique<juce::AlertWindow>(
        "Timeline start", "Where the list starts on the host's timeline (seconds, m:ss.s or h:mm:ss.s)",
        juce::MessageBoxIconType::NoIcon, this);
    prompt->addTextEditor("value",
                          TimelineStarts::format(processor.getEngine().getTransport().timelineStartSeconds));
    prompt->addButton("OK", 1, juce::KeyPress(juce::KeyPress::returnKey));
    prompt->addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    juce::Component::SafePointer<HostModeButton> safe(this);
    prompt->enterModalState(
        true, juce::ModalCallbackFunction::create(
                  [safe](int result)
                  {
                      // Does nothing if the button has been deleted or the prompt has already been
                      // reset.
                      if (safe == nullptr || safe->prompt == nullptr)
                          return;
                      const auto typed = TimelineStarts::parse(safe->prompt->getTextEditorContents("value"));
                      // Text that is no time changes nothing.
                      if (result == 1 && typed.has_value())
                          safe->processor.getEngine().getTransport().timelineStartSeconds = *typed;
                      safe->prompt.reset();
                      safe->refresh();
                  }));
}

void HostModeButton::refresh()
{
    auto& transport = processor.getEngine().getTransport();
    // Lit only while enabled and following the host, so the standalone's button never lights.
    setToggleState(isEnabled() && transport.followHost.load(), juce::dontSendNotification);
    const auto text = textFor(modeOf(transport));
    if (getButtonText() != text)
        setButtonText(text);
    if (isEnabled())
    {
        // In either mode, while following a host that sends no timeline position, the tooltip
        // explains that instead of the usual text.
        const auto tooltip = transport.followHost.load() && transport.timelineWithoutPosition.load()
                                 ? juce::String(noPositionTooltip)
                                 : pluginTooltip();
        if (getTooltip() != tooltip)
            setTooltip(tooltip);
    }
}

void HostModeButton::clicked(const juce::ModifierKeys& modifiers)
{
    // The standalone's disabled button ignores every click, right-clicks included.
    if (!isEnabled())
        return;
    auto& transport = processor.getEngine().getTransport();
    if (modifiers.isPopupMenu())
    {
        juce::Component::SafePointer<HostModeButton> safe(this);
        createMenu(transport, processor.getSampleRate())
            .showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this),
                           [safe](int itemId)
                           {
                               if (safe == nullptr)
                                   return;
                               // For id 12 the prompt opens and applyMenuChoice then changes
                               // nothing; a dismissed menu's 0 also changes nothing but still
                               // refreshes.
                               if (itemId == typeStartItem)
                                   safe->askForStart();
                               applyMenuChoice(itemId, safe->processor.getEngine().getTransport(),
                                               safe->processor.getSampleRate());
                               safe->refresh();
                           });
        return;
    }
    processor.getEngine().performAction(ToggleFollowHost);
    // Refreshes at once so the lit state and text follow the toggled transport.
    refresh();
}
