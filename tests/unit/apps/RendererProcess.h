#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <sys/types.h>

// The built reelbox-render (or another of our programs) as a child process in the test's sandboxed
// HOME, with both output streams collected in a file, so that a test can signal it, time it out and
// read what it said.
class RendererProcess
{
public:
    struct Options
    {
        const char* executable = REELBOX_RENDER_EXE;
        // A full disk: no file the program writes may grow beyond this (RLIMIT_FSIZE); a write
        // beyond fails with EFBIG instead of killing the program.
        std::optional<juce::int64> maxFileBytes;
    };

    explicit RendererProcess(const juce::StringArray& arguments)
        : RendererProcess(arguments, Options())
    {
    }
    RendererProcess(const juce::StringArray& arguments, const Options& options);
    ~RendererProcess(); // kills a process still running

    // Waits for the exit; false when it did not come in time (the process is then killed).
    bool waitForExit(int timeoutMs);
    void sendSignal(int signal) const;
    // Waits until the output contains the text; false on timeout or exit.
    bool waitForOutput(const juce::String& text, int timeoutMs);

    // The exit status, or 128 + the signal that ended it; -1 while unknown.
    int exitCode() const { return status; }
    juce::String output() const { return log.getFile().loadFileAsString(); }

private:
    bool reap(bool block);

    juce::TemporaryFile log;
    pid_t pid = -1;
    pid_t copier = -1; // copies the output into the log while a file size limit is set
    int status = -1;
};

struct RenderRun
{
    int exitCode = -1;
    juce::String output;
};

// Runs the renderer (or the program the options name) to the end (at most a minute).
RenderRun runRenderer(const juce::StringArray& arguments,
                      const RendererProcess::Options& options = RendererProcess::Options());

// The rows of the text report's track table: the lines that begin with a track's number.
juce::StringArray tableRows(const juce::String& output);

// The JSON object among the renderer's output (progress lines on standard error come before it).
juce::var jsonIn(const juce::String& output);
