// reelbox-render: plays a playlist through Reelbox's engine into a WAV file, without a host.
#include "common/NativePath.h"
#include "render/JsonReport.h"
#include "render/PlaylistRenderer.h"
#include "render/RenderPlot.h"
#include "render/TextReport.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <cstdio>

namespace
{
// The folder scan writes one "Added " line per item; kept out of the progress bar, shown with
// --verbose.
class CollectingLogger : public juce::Logger
{
public:
    void logMessage(const juce::String& message) override
    {
        const juce::ScopedLock lock(mutex);
        lines.add(message);
    }

    juce::StringArray lines;
    juce::CriticalSection mutex;
};

void onStopSignal(int signal)
{
    PlaylistRenderer::requestStop(signal);
}

// The first SIGINT or SIGTERM stops the render cleanly; the handler then resets itself, so that a
// second one ends the program at once should something still block.
void installStopHandlers()
{
    struct sigaction action
    {
    };
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}
// The error, and the files skipped before it, on standard error; returns the exit status.
int reportFailure(const PlaylistRenderer::Result& result, const RenderOptions& options)
{
    if (options.json)
        std::fputs(JsonReport::toText(JsonReport::describeFailure(result)).toRawUTF8(), stdout);
    // Names as the system holds them, as ls would print them, even when they are not UTF-8.
    std::fprintf(stderr, "reelbox-render: error: %s\n", NativePath::toNative(result.error).c_str());
    for (const auto& skipped : result.skipped)
        std::fprintf(stderr, "skipped: %s (%s)\n", NativePath::toNative(skipped.path).c_str(),
                     skipped.text.toRawUTF8());
    return result.exitCode != 0 ? result.exitCode : 1;
}

// A signal that came once the output was in place stops what is left (the picture) and is
// reported with the render: the output stays, as it is complete.
juce::String stopAfterOutput()
{
    const auto signal = PlaylistRenderer::stopSignal.load();
    return signal == 0
               ? juce::String()
               : "stopped by " + PlaylistRenderer::signalName(signal) + " after the output was written";
}

// The JSON report of a finished render: what the render holds, and what went wrong after it.
void writeJsonReport(const PlaylistRenderer::Result& result, const RenderOptions& options,
                     const juce::String& stopped, const juce::String& plotError, bool plotDrawn, int status)
{
    auto report = JsonReport::describe(result, options.sampleRate, options.output);
    auto* object = report.getDynamicObject();
    if (stopped.isNotEmpty())
        object->setProperty("stopped", PlaylistRenderer::signalName(PlaylistRenderer::stopSignal.load()));
    if (options.plot.has_value())
        object->setProperty("plot", plotDrawn ? juce::var(options.plot->getFullPathName()) : juce::var());
    if (plotError.isNotEmpty())
        object->setProperty("error", "plot: " + plotError);
    if (status != 0)
        object->setProperty("exit_status", status);
    std::fputs(JsonReport::toText(report).toRawUTF8(), stdout);
}

// The picture, if one was asked for, and the report of a finished render; returns the exit status.
int reportRender(const PlaylistRenderer::Result& result, const RenderOptions& options)
{
    // The rendered file stays when only its picture fails: the render itself is done.
    int status = 0;
    bool plotAbandoned = false;
    juce::String plotError;
    if (options.plot.has_value())
        if (const auto plotted = RenderPlot::forRender(result, options)
                                     .write(options.output, *options.plot,
                                            [] { return PlaylistRenderer::stopSignal.load() != 0; });
            plotted.failed())
        {
            plotAbandoned = PlaylistRenderer::stopSignal.load() != 0;
            if (!plotAbandoned)
            {
                plotError = plotted.getErrorMessage();
                std::fprintf(stderr, "reelbox-render: error: plot: %s\n", plotError.toRawUTF8());
            }
            status = 1;
        }

    const auto stopped = stopAfterOutput();
    if (stopped.isNotEmpty())
    {
        std::fprintf(stderr, "reelbox-render: %s%s\n", stopped.toRawUTF8(),
                     plotAbandoned ? "; the plot was not drawn" : "");
        status = 128 + PlaylistRenderer::stopSignal.load();
    }

    if (options.json)
    {
        writeJsonReport(result, options, stopped, plotError, options.plot.has_value() && status == 0, status);
        return status;
    }
    TextReport::write(result, options.sampleRate, options.output,
                      [](const juce::String& line)
                      {
                          std::fputs(NativePath::toNative(line).c_str(), stdout);
                          std::fputc('\n', stdout);
                      });
    if (options.plot.has_value() && status == 0)
        std::printf("plot in %s\n", options.plot->getFullPathName().toRawUTF8());
    return status;
}
} // namespace

int main(int argc, char* argv[])
{
    RenderOptions options;
    if (const auto error = options.parse(argc, argv); error.isNotEmpty())
    {
        std::fprintf(stderr, "reelbox-render: error: %s\n", error.toRawUTF8());
        return 2;
    }
    if (options.showHelp)
    {
        std::fputs(RenderOptions::helpText().toRawUTF8(), stdout);
        return 0;
    }
    if (options.showVersion)
    {
        std::fputs(RenderOptions::versionText().toRawUTF8(), stdout);
        return 0;
    }

    installStopHandlers();

    const juce::ScopedJuceInitialiser_GUI juce;
    CollectingLogger logger;
    juce::Logger::setCurrentLogger(&logger);

    ProgressDisplay progress;
    PlaylistRenderer renderer(options);
    const auto result = renderer.run(progress);

    juce::Logger::setCurrentLogger(nullptr);
    if (options.verbose)
        for (const auto& line : logger.lines)
            std::fprintf(stderr, "%s\n", line.toRawUTF8());

    return result.error.isNotEmpty() ? reportFailure(result, options) : reportRender(result, options);
}
