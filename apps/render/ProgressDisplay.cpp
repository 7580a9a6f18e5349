/*
 * Reports rendering progress on standard error, choosing at construction between a bar redrawn in
 * place on a terminal and plain lines for logs. start() sets the expected length that update()
 * measures against. An expected length of 0 or below shows 0%. finish() clears the bar and prints
 * the final length.
 */
#include "render/ProgressDisplay.h"

#include <cstdio>
#include <unistd.h>

namespace
{
juce::String clock(double seconds)
{
    // The seconds are truncated, so 3725.9 s is shown as 01:02:05.
    const auto total = (int)seconds;
    return juce::String::formatted("%02d:%02d:%02d", total / 3600, (total / 60) % 60, total % 60);
}
} // namespace

ProgressDisplay::ProgressDisplay()
    : terminal(isatty(STDERR_FILENO) != 0)
{
}

void ProgressDisplay::phase(const juce::String& text)
{
    std::fprintf(stderr, "%s...\n", text.toRawUTF8());
    std::fflush(stderr);
}

void ProgressDisplay::start(double expectedSeconds)
{
    expected = expectedSeconds;
}

void ProgressDisplay::update(double renderedSeconds, int trackNumber, int numTracks)
{
    const auto fraction = expected > 0.0 ? juce::jlimit(0.0, 1.0, renderedSeconds / expected) : 0.0;
    if (terminal)
    {
        const auto now = juce::Time::getMillisecondCounter();
        // The bar is redrawn at most every 100 ms; the unsigned subtraction still gives the right
        // difference when the millisecond counter wraps.
        if (now - lastDrawMs < 100)
            return;
        lastDrawMs = now;
        constexpr int width = 30;
        const auto filled = (int)(fraction * width);
        const auto bar =
            juce::String::repeatedString("#", filled) + juce::String::repeatedString("-", width - filled);
        std::fprintf(stderr, "\r[%s] %3d%%  %s / %s  track %d of %d ", bar.toRawUTF8(),
                     (int)(fraction * 100.0), clock(renderedSeconds).toRawUTF8(), clock(expected).toRawUTF8(),
                     trackNumber, numTracks);
        std::fflush(stderr);
        return;
    }

    // A fraction of 0.37 is decile 3 and prints "30%"; lastDecile starts at -1, so the first call
    // always prints a line.
    const auto decile = (int)(fraction * 10.0);
    if (decile != lastDecile)
    {
        lastDecile = decile;
        std::fprintf(stderr, "rendered %3d%% (%s of %s), track %d of %d\n", decile * 10,
                     clock(renderedSeconds).toRawUTF8(), clock(expected).toRawUTF8(), trackNumber, numTracks);
    }
}

void ProgressDisplay::finish(double renderedSeconds)
{
    if (terminal)
        std::fprintf(stderr, "\r%-90s\r", "");
    std::fprintf(stderr, "rendered %s\n", clock(renderedSeconds).toRawUTF8());
    std::fflush(stderr);
}
