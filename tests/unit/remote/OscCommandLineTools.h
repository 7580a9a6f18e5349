#pragma once

#include "support/AudioFixtures.h"
#include "support/OscTestTools.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

// liblo's command-line tools, as a controller outside the process: oscsend for each message,
// oscdump listening for what the remote sends to its subscribers.
namespace osctest
{
// `oscsend 127.0.0.1 port path [types args...]`; whether it exited with 0.
inline bool oscsend(int port, const juce::StringArray& message)
{
    juce::StringArray command{REELBOX_OSCSEND, "127.0.0.1", juce::String(port)};
    command.addArray(message);
    juce::ChildProcess process;
    if (!process.start(command, juce::ChildProcess::wantStdErr))
        return false;
    process.readAllProcessOutput();
    return process.waitForProcessToFinish(5000) && process.getExitCode() == 0;
}

// oscdump on a free port, writing what it receives, a line per message, to a file.
class OscDump
{
public:
    OscDump()
        : port(freeUdpPort())
    {
        const auto command = "exec " + juce::String(REELBOX_OSCDUMP).quoted() + " -L " + juce::String(port) +
                             " > " + output.getFile().getFullPathName().quoted() + " 2>&1";
        EXPECT_TRUE(process.start(juce::StringArray{"/bin/sh", "-c", command}, 0));
        // It listens once it has bound its port: a message to itself shows it.
        for (int attempt = 0; attempt < 100 && linesContaining("/ready") == 0; ++attempt)
        {
            oscsend(port, {"/ready"});
            juce::Thread::sleep(20);
        }
        EXPECT_GT(linesContaining("/ready"), 0) << "oscdump does not listen on " << port;
    }

    ~OscDump() { process.kill(); }

    juce::StringArray lines() const
    {
        juce::StringArray all;
        all.addLines(output.getFile().loadFileAsString());
        all.removeEmptyStrings();
        // Each line starts with the time tag; the message follows.
        for (auto& line : all)
            line = line.fromFirstOccurrenceOf(" ", false, false);
        return all;
    }

    int linesContaining(const juce::String& text) const
    {
        int count = 0;
        for (const auto& line : lines())
            count += line.contains(text) ? 1 : 0;
        return count;
    }

    bool waitForLine(const juce::String& text, int timeoutMs = 5000)
    {
        return pumpMessagesUntil([&] { return linesContaining(text) > 0; }, timeoutMs);
    }

    const int port;

private:
    juce::TemporaryFile output{".txt"};
    juce::ChildProcess process;
};
} // namespace osctest
