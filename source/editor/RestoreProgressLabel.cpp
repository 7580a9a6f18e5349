/*
 * Fed by look() on each timer tick, the label starts its own clock when a check begins, clears it
 * when the check ends, and shows textFor's count only once the check has run for momentMs.
 */
#include "editor/RestoreProgressLabel.h"

RestoreProgressLabel::RestoreProgressLabel()
    : juce::Label("restoreProgress")
{
    setJustificationType(juce::Justification::centredRight);
    setMinimumHorizontalScale(0.6f);
    // Clicks fall through to whatever lies beneath the label.
    setInterceptsMouseClicks(false, false);
    setVisible(false);
}

juce::String RestoreProgressLabel::textFor(int numRead, int numToRead, double sinceStartMs)
{
    // With 40 of 150 read, 300 ms in gives nothing and 600 ms gives the count.
    if (numToRead <= 0 || numRead >= numToRead || sinceStartMs < momentMs)
        return {};
    return "Checking files: " + juce::String(numRead) + " of " + juce::String(numToRead);
}

void RestoreProgressLabel::look(int numRead, int numToRead, double nowMs)
{
    const bool checking = numToRead > 0 && numRead < numToRead;
    if (!checking)
        startedMs = -1.0;
    else if (startedMs < 0.0)
        startedMs = nowMs;

    const auto text = checking ? textFor(numRead, numToRead, nowMs - startedMs) : juce::String();
    if (text != getText())
        setText(text, juce::dontSendNotification);
    setVisible(text.isNotEmpty());
}
