/*
 * Connects the OSC thread to the engine on the message thread. The server's callback only triggers
 * an async update. handleAsyncUpdate first applies any changed settings, which restarts the
 * server, then drains the queued commands. A subscribe sends the whole state to the new peer and
 * speeds the timer up. Each timer tick expires subscribers, forwards track stops and sends only
 * what changed since the last report, dropping back to the slow interval when nobody is
 * subscribed.
 */
#include "remote/OscRemote.h"

#include "engine/ReelboxEngine.h"
#include "remote/OscEngineActions.h"
#include "remote/OscStateReport.h"

OscRemote::OscRemote(ReelboxEngine& engineToControl)
    : engine(engineToControl)
    , server([this] { triggerAsyncUpdate(); })
{
}

OscRemote::~OscRemote()
{
    stopTimer();
    // The OSC thread may trigger the update until it has stopped.
    server.stop();
    // Cancelling is left until the server thread has been joined, because before that a late
    // datagram could trigger the update again.
    cancelPendingUpdate();
}

void OscRemote::setSettings(const OscSettings& settings)
{
    {
        const std::lock_guard<std::mutex> lock(settingsLock);
        wanted = settings;
    }
    // On the message thread the change applies at once, so a status read right after the call
    // already reflects it. Elsewhere it waits for the async update.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr &&
        juce::MessageManager::getInstanceWithoutCreating()->isThisTheMessageThread())
        handleAsyncUpdate();
    else
        triggerAsyncUpdate();
}

OscSettings OscRemote::getSettings() const
{
    const std::lock_guard<std::mutex> lock(settingsLock);
    return wanted;
}

void OscRemote::handleAsyncUpdate()
{
    applySettings();
    OscCommand command;
    while (server.takeCommand(command))
        runCommand(command);
}

void OscRemote::applySettings()
{
    const auto settings = getSettings();
    // Unchanged settings leave the server, subscribers and last report alone. Any change starts
    // over, dropping every subscriber and the last report.
    if (settings == running)
        return;
    running = settings;
    stopTimer();
    server.stop();
    subscribers.clear();
    reported.reset();
    status = "off";
    if (!settings.enabled)
        return;

    juce::String error;
    if (!server.start(settings.bindAddress, settings.port, error))
    {
        status = error;
        return;
    }
    // Events from before it was on are no news.
    std::vector<TrackEvent> stale;
    engine.takeTrackEvents(stale);
    // The port comes from the server, not the settings, so a port of 0 shows the one the system
    // chose.
    status =
        "listening on " + OscPeer::fromNumeric(settings.bindAddress.toRawUTF8(), server.getPort()).toString();
    startTimer(unsubscribedIntervalMs);
}

void OscRemote::runCommand(const OscCommand& command)
{
    const auto now = juce::Time::getMillisecondCounterHiRes();
    const auto port = command.value > 0 ? command.value : command.peer.getPort();
    const auto peer = command.peer.withPort(port);
    if (command.kind == OscCommand::Kind::subscribe)
    {
        // A new subscriber learns the whole state at once; the first one starts the reports from it.
        const bool wasAlone = subscribers.empty();
        // Only a newly added peer gets the full state. Any subscribe still switches the timer to
        // the fast interval.
        if (subscribers.subscribe(peer, now) == OscSubscribers::Outcome::added)
        {
            const auto view = OscPlayerView::of(engine);
            for (const auto& message : OscStateReport::changes(nullptr, view))
                server.send(peer, message.getData(), message.getSize());
            // The last report is reset only for the first subscriber. With others already present
            // it stays at what they were told, so the next tick's differences are still right for
            // them.
            if (wasAlone)
                reported = view;
        }
        if (getTimerInterval() != reportIntervalMs)
            startTimer(reportIntervalMs);
        return;
    }
    if (command.kind == OscCommand::Kind::unsubscribe)
    {
        subscribers.unsubscribe(peer);
        return;
    }
    // Failures only the engine can see, such as a row beyond the list, are counted with the
    // decoder's wrong-argument rejections.
    if (!OscEngineActions::run(engine, command))
        server.getCounters().wrongArguments.fetch_add(1);
}

void OscRemote::timerCallback()
{
    // Expiry runs first, so this tick's stops and changes go only to peers still subscribed.
    subscribers.expire(juce::Time::getMillisecondCounterHiRes());
    reportStops();
    const auto now = OscPlayerView::of(engine);
    // With no earlier report the whole state is sent; with one, only the fields that differ are
    // sent.
    sendToAll(OscStateReport::changes(reported ? &*reported : nullptr, now));
    reported = now;
    ++reportTicks;
    // The timer is restarted only when the interval must change, so ticks at a steady rate are not
    // reset.
    if (const auto interval = subscribers.empty() ? unsubscribedIntervalMs : reportIntervalMs;
        interval != getTimerInterval())
        startTimer(interval);
}

void OscRemote::reportStops()
{
    std::vector<TrackEvent> events;
    engine.takeTrackEvents(events);
    std::vector<juce::MemoryBlock> messages;
    // Events that OscStateReport::stopped does not turn into a message are dropped.
    for (const auto& event : events)
        if (juce::MemoryBlock message; OscStateReport::stopped(event, message))
            messages.push_back(std::move(message));
    sendToAll(messages);
}

void OscRemote::sendToAll(const std::vector<juce::MemoryBlock>& messages)
{
    // Each subscriber gets every message in order. send never waits, so one unreachable peer does
    // not delay the others.
    for (int i = 0; i < subscribers.size(); ++i)
        for (const auto& message : messages)
            server.send(subscribers[i], message.getData(), message.getSize());
}
