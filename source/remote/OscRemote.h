#pragma once

#include "remote/OscPlayerView.h"
#include "remote/OscServer.h"
#include "remote/OscSettings.h"
#include "remote/OscSubscribers.h"

#include <juce_events/juce_events.h>

#include <mutex>
#include <optional>

class ReelboxEngine;

// OSC remote control of one instance: while on, an OscServer listens on the instance's own port and
// the commands it receives are carried out on the message thread (OscEngineActions), as the
// editor's are; subscribers get the player's state as it changes and its position ten times a
// second (OscStateReport), sent from the message thread's timer, never from the audio thread. A port
// in use is reported in the status, not fatal.
//
// The engine's track events are read here (ReelboxEngine::takeTrackEvents has one reader), for the
// stops they report, while the remote is on.
//
// Threads: setSettings and getSettings on any thread but the audio thread (the editor, the host's
// state thread); everything else on the message thread, which owns the server, the subscribers and
// the status. The counters are atomics.
class OscRemote : private juce::AsyncUpdater, private juce::Timer
{
public:
    static constexpr int reportIntervalMs = 100;
    // With nobody subscribed there is nobody to report to: the timer only drains the engine's track
    // events, and wakes the message thread this seldom.
    static constexpr int unsubscribedIntervalMs = 1000;

    explicit OscRemote(ReelboxEngine& engine);
    ~OscRemote() override;
    OscRemote(const OscRemote&) = delete;
    OscRemote& operator=(const OscRemote&) = delete;

    // Takes effect on the message thread, at once when called there.
    void setSettings(const OscSettings& settings);
    OscSettings getSettings() const;

    // "off", "listening on 127.0.0.1:9000", or why it is not listening.
    juce::String getStatus() const { return status; }
    bool isListening() const { return server.isRunning(); }
    // The port listened on (the system's choice when the settings say 0), 0 when not listening.
    int getPort() const { return server.getPort(); }
    const OscServer::Counters& getCounters() const { return server.getCounters(); }
    int getNumSubscribers() const { return subscribers.size(); }
    // How often the report timer has run.
    int getNumReportTicks() const { return reportTicks; }

private:
    void handleAsyncUpdate() override;
    void timerCallback() override;
    void applySettings();
    void runCommand(const OscCommand& command);
    void reportStops();
    void sendToAll(const std::vector<juce::MemoryBlock>& messages);

    ReelboxEngine& engine;
    OscServer server;
    OscSubscribers subscribers;
    // What the subscribers were last told; empty until the first report.
    std::optional<OscPlayerView> reported;
    int reportTicks = 0;
    juce::String status = "off";
    // The settings running, and the ones asked for (under the lock; any thread).
    OscSettings running;
    mutable std::mutex settingsLock;
    OscSettings wanted;
};
