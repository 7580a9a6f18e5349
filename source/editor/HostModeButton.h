#pragma once

#include "engine/TransportState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

class ReelboxProcessor;

// HOST on the transport panel. A click turns following the host on or off; a right-click chooses
// how it follows: the host's play and stop (from wherever the list stands), or the timeline (the
// list laid out on the host's timeline from its start, played at the host's position: a locate, a
// loop or a bounce of any range plays what lies there). Lit while on; it reads TIMELINE in timeline
// mode. The standalone has no host transport: there it is disabled, and says why.
//
// The right-click menu also sets where timeline mode starts the list: at 0, at the host's current
// position, or at a typed time.
//
// Threads: message thread only; it writes the transport's followHost, followTimeline and
// timelineStartSeconds.
class HostModeButton : public juce::ToggleButton
{
public:
    enum class Mode
    {
        follow = 1,
        timeline = 2
    };

    explicit HostModeButton(ReelboxProcessor& processor);

    static Mode modeOf(const TransportState& transport) noexcept
    {
        return transport.followTimeline.load() ? Mode::timeline : Mode::follow;
    }
    // The menu's item ids: the modes' values, and where timeline mode starts the list.
    enum StartItem
    {
        startAtZeroItem = 10,
        startAtHostPositionItem = 11,
        typeStartItem = 12
    };
    // `hostRate`: the rate the host's position counts in (0: unknown, as before it prepared).
    static juce::PopupMenu createMenu(const TransportState& transport, double hostRate);
    // Changes the mode or the start; typeStartItem, which asks for a time, and others change nothing.
    static void applyMenuChoice(int itemId, TransportState& transport, double hostRate) noexcept;
    // The host's position when it last gave one, in seconds (nothing before that).
    static std::optional<double> hostSeconds(const TransportState& transport, double hostRate) noexcept;
    static juce::String textFor(Mode mode) { return mode == Mode::timeline ? "TIMELINE" : "HOST"; }

    // Re-reads the transport (the panel's refresh).
    void refresh();
    void clicked(const juce::ModifierKeys& modifiers) override;

    static constexpr const char* noPositionTooltip =
        "TIMELINE: this host sends no timeline position, so there is nothing to play against. Choose "
        "\"Follow the host's play and stop\" in the right-click menu.";
    static juce::String pluginTooltip();
    static constexpr const char* standaloneTooltip =
        "The standalone has no host transport to follow: it plays on its own.";

private:
    void askForStart();

    ReelboxProcessor& processor;
    std::unique_ptr<juce::AlertWindow> prompt;
};
