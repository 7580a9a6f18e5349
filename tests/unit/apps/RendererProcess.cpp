#include "RendererProcess.h"

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

RendererProcess::RendererProcess(const juce::StringArray& arguments)
{
    std::vector<std::string> words{REELBOX_RENDER_EXE};
    for (const auto& argument : arguments)
        words.push_back(argument.toStdString());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    const auto logPath = log.getFile().getFullPathName().toStdString();
    pid = fork();
    if (pid == 0)
    {
        const auto fd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const auto null = open("/dev/null", O_RDONLY);
        if (fd < 0 || null < 0)
            _exit(127);
        dup2(null, STDIN_FILENO);
        dup2(fd, STDOUT_FILENO);
        dup2(fd, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
}

RendererProcess::~RendererProcess()
{
    if (pid > 0 && status < 0)
    {
        kill(pid, SIGKILL);
        reap(true);
    }
}

bool RendererProcess::reap(bool block)
{
    if (status >= 0)
        return true;
    int raw = 0;
    if (pid <= 0 || waitpid(pid, &raw, block ? 0 : WNOHANG) != pid)
        return false;
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return true;
}

bool RendererProcess::waitForExit(int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    while (!reap(false))
    {
        if (juce::Time::getMillisecondCounter() > end)
        {
            kill(pid, SIGKILL);
            reap(true);
            return false;
        }
        juce::Thread::sleep(10);
    }
    return true;
}

void RendererProcess::sendSignal(int signal) const
{
    if (pid > 0 && status < 0)
        kill(pid, signal);
}

bool RendererProcess::waitForOutput(const juce::String& text, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    while (!output().contains(text))
    {
        if (reap(false) || juce::Time::getMillisecondCounter() > end)
            return false;
        juce::Thread::sleep(10);
    }
    return true;
}

RenderRun runRenderer(const juce::StringArray& arguments)
{
    RendererProcess process(arguments);
    RenderRun run;
    if (process.waitForExit(60000))
        run.exitCode = process.exitCode();
    run.output = process.output();
    return run;
}
