/*
 * Shows a running folder scan as a box, driven by a timer that calls poll(). showIfScanning resets
 * the box and takes the title from the scan's first item. Each poll rewrites the status and fires
 * onEntriesAdded when the scan's entry count moves. When the scan is over, the poll hides the
 * children, fires onFinished once and starts the click guard. A poll after the guard time stops
 * the timer and hides the box. Every call reads processor.folderScan afresh.
 */
#include "editor/ScanProgressWindow.h"

#include "engine/FolderScanJob.h"
#include "plugin/ReelboxProcessor.h"

namespace
{
// Also how often the click guard checks the clock, so the box can hide up to one period after
// clickGuardMs.
constexpr int pollIntervalMs = 100;

juce::String filesFoundText(int count)
{
    return juce::String(count) + (count == 1 ? " file found" : " files found");
}
} // namespace

ScanProgressWindow::ScanProgressWindow(ReelboxProcessor& owner)
    : processor(owner)
    , titleLabel("scanTitleLabel")
    , statusLabel("scanStatusLabel")
    , cancelButton("scanCancelButton")
{
    for (auto* label : {&titleLabel, &statusLabel})
    {
        label->setJustificationType(juce::Justification::centredLeft);
        label->setColour(juce::Label::textColourId, juce::Colours::white);
        addAndMakeVisible(*label);
    }
    titleLabel.setFont(juce::Font(15.0f, juce::Font::bold));
    statusLabel.setFont(juce::Font(14.0f));

    cancelButton.setButtonText("Cancel");
    cancelButton.addListener(this);
    addAndMakeVisible(cancelButton);
}

ScanProgressWindow::~ScanProgressWindow()
{
    stopTimer();
    cancelButton.removeListener(this);
}

void ScanProgressWindow::showIfScanning()
{
    auto* job = processor.folderScan.get();
    if (job == nullptr || !job->isBusy())
        return;

    // A scan that starts during an earlier scan's guard gets its labels and Cancel back before the
    // box shows.
    endClickGuard();
    // Counting starts from the entries already added, so onEntriesAdded fires only for later ones.
    entriesSeen = job->getNumEntriesAdded();
    const auto first = job->getFirstItem();
    titleLabel.setText("Adding " +
                           (first.getFileName().isNotEmpty() ? first.getFileName() : first.getFullPathName()),
                       juce::dontSendNotification);
    setVisible(true);
    poll();
    if (isVisible())
        startTimer(pollIntervalMs);
}

void ScanProgressWindow::poll()
{
    auto* job = processor.folderScan.get();
    const auto busy = job != nullptr && job->isBusy();

    if (job != nullptr)
    {
        const auto found = filesFoundText(job->getNumFilesFound());
        // "Cancelling..." shows only while a cancelled scan still works; after that, only the
        // count remains.
        statusLabel.setText(job->isCancelled() && busy ? "Cancelling... " + found : found,
                            juce::dontSendNotification);
        cancelButton.setEnabled(!job->isCancelled());

        if (job->getNumEntriesAdded() != entriesSeen)
        {
            entriesSeen = job->getNumEntriesAdded();
            if (onEntriesAdded != nullptr)
                onEntriesAdded();
        }
    }

    if (busy)
        return;

    // Runs once per scan end; later polls during the guard only check the clock.
    if (!guardingClicks)
    {
        // The box vanishes, but its area goes on taking clicks for a moment: a click meant for
        // Cancel as the scan finishes must not land on the table behind and change the track.
        guardingClicks = true;
        guardEndMs = juce::Time::getMillisecondCounter() + (juce::uint32)clickGuardMs;
        // The children hide and paint draws nothing, but the component stays visible and so keeps
        // taking clicks.
        for (auto* child : getChildren())
            child->setVisible(false);
        repaint();
        if (onFinished != nullptr)
            onFinished();
        // When poll came from showIfScanning or Cancel, the timer may not be running yet, and the
        // guard needs it to end.
        if (!isTimerRunning())
            startTimer(pollIntervalMs);
    }
    // The unsigned difference is read as signed, so the test survives the counter's wrap: with
    // guardEndMs 10 and now 4294967290, the difference is -16, so it keeps waiting.
    if ((juce::int32)(juce::Time::getMillisecondCounter() - guardEndMs) >= 0)
    {
        stopTimer();
        endClickGuard();
        entriesSeen = -1;
        setVisible(false);
    }
}

void ScanProgressWindow::endClickGuard()
{
    if (!guardingClicks)
        return;
    guardingClicks = false;
    for (auto* child : getChildren())
        child->setVisible(true);
}

void ScanProgressWindow::paint(juce::Graphics& g)
{
    if (guardingClicks)
        return;
    const auto area = getLocalBounds().toFloat().reduced(1.0f);
    g.setColour(juce::Colour(0xf0102030));
    g.fillRoundedRectangle(area, 6.0f);
    g.setColour(juce::Colours::orange);
    g.drawRoundedRectangle(area, 6.0f, 2.0f);
}

void ScanProgressWindow::resized()
{
    auto area = getLocalBounds().reduced(12, 10);
    titleLabel.setBounds(area.removeFromTop(24));
    auto bottom = area.removeFromBottom(28);
    cancelButton.setBounds(bottom.removeFromRight(90));
    statusLabel.setBounds(area);
}

void ScanProgressWindow::buttonClicked(juce::Button* button)
{
    if (button != &cancelButton)
        return;
    // Cancel only asks the scan to stop; the poll right after shows "Cancelling..." and disables
    // the button without waiting for the timer.
    if (auto* job = processor.folderScan.get())
        job->cancel();
    poll();
}
