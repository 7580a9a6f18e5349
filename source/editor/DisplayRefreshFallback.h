#pragma once

// The rate at which the editor's windows repaint on a display that reports no refresh rate.
//
// JUCE 7 paces each window's repaints with a timer at the display's refresh rate, and where the
// display reports none (virtual displays such as Xvfb, VNC and other remote sessions, which is how a
// show machine is often run from the desk) it falls back to 100 Hz. That timer wakes the process
// whether or not anything is to be drawn, and at 100 Hz it is most of what an idle window costs.
// Such displays are told 60 Hz instead, the rate of nearly every real display and more than any
// of our animations need. Displays that report a rate keep it.
//
// Threads: message thread, before the editor's window is put on the desktop (its repaint timer
// reads the rate then).
class DisplayRefreshFallback
{
public:
    static constexpr double fallbackHz = 60.0;

    // Gives every display JUCE knows of that reports no usable refresh rate the fallback rate.
    static void apply();
};
