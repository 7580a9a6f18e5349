#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ReelboxProcessor;

// The box the editor shows over its playlist while the processor's background scan
// (FolderScanJob) runs: what is being added, the number of files found so far and a Cancel
// button. It polls the scan, tells the editor when new entries have arrived and when the scan is
// over, and then hides itself. For clickGuardMs after the scan is over its area stays, empty, and
// swallows clicks, so that a click meant for Cancel never reaches what lies behind it. It never
// holds on to the scan, which the processor may replace or delete at any time.
//
// Threads: message thread only.
class ScanProgressWindow : public juce::Component, public juce::Button::Listener, private juce::Timer
{
public:
    explicit ScanProgressWindow(ReelboxProcessor& processor);
    ~ScanProgressWindow() override;

    // Runs on a poll in which entries were appended to the playlist.
    std::function<void()> onEntriesAdded;
    // Runs once when the scan is over (finished or cancelled, and everything read appended).
    std::function<void()> onFinished;

    // Shows the box and starts polling, when the processor has a scan at work.
    void showIfScanning();
    // One poll: the texts, the callbacks, and hiding when the scan is over.
    void poll();

    static constexpr int clickGuardMs = 500;
    // Whether the scan is over and the empty box only takes clicks.
    bool isGuardingClicks() const { return guardingClicks; }

    juce::String getStatusText() const { return statusLabel.getText(); }
    juce::TextButton& getCancelButton() { return cancelButton; }

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;

private:
    void timerCallback() override { poll(); }
    void endClickGuard();

    ReelboxProcessor& processor;
    juce::Label titleLabel;
    juce::Label statusLabel;
    juce::TextButton cancelButton;
    int entriesSeen = -1;
    bool guardingClicks = false;
    juce::uint32 guardEndMs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ScanProgressWindow)
};
