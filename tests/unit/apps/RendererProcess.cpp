/*
 * Starts a program as a child process whose standard output and error land in a temporary log
 * file, and lets a test poll, signal and reap it. The constructor forks the program and, when a
 * file size limit is set, a second child that copies a pipe into the log. reap records the exit
 * status once and then waits for that copier, so the log is complete once exitCode is no longer
 * -1. waitForExit and waitForOutput poll reap every 10 ms against the millisecond counter, and the
 * destructor kills and reaps a child still running. runRenderer, tableRows and jsonIn build on
 * this to run a program to the end and pick parts out of its output.
 */
#include "RendererProcess.h"

#include "common/NativePath.h"

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

RendererProcess::RendererProcess(const juce::StringArray& arguments, const Options& options)
{
    // argv[0] is the executable path itself, as execv expects.
    std::vector<std::string> words{options.executable};
    for (const auto& argument : arguments)
        words.push_back(NativePath::toNative(argument)); // a name that is not UTF-8 as its bytes
    // These pointers point into words, which must stay unchanged until execv; the list ends with
    // the null pointer execv needs.
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    const auto logPath = log.getFile().getFullPathName().toStdString();
    // A file size limit would cut the log short too: the program then writes into a pipe, which
    // no limit applies to, and a process of its own copies the pipe into the log.
    int pipeEnds[2] = {-1, -1};
    if (options.maxFileBytes.has_value())
    {
        // Without a pipe the program is never started: pid stays -1, and so does exitCode.
        if (pipe(pipeEnds) != 0)
            return;
        copier = fork();
        if (copier == 0)
        {
            // The copier must close its copy of the write end, or its read would never see end of
            // file.
            close(pipeEnds[1]);
            const auto fd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            char buffer[4096];
            // Copies until read returns 0, which happens once every write end is closed; a failed
            // open or a short write ends the copier with status 1.
            for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof(buffer))) > 0;)
                if (fd < 0 || write(fd, buffer, (size_t)got) != got)
                    _exit(1);
            _exit(0);
        }
    }

    pid = fork();
    if (pid == 0)
    {
        const auto fd =
            pipeEnds[1] >= 0 ? pipeEnds[1] : open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const auto null = open("/dev/null", O_RDONLY);
        if (fd < 0 || null < 0)
            _exit(127);
        dup2(null, STDIN_FILENO);
        dup2(fd, STDOUT_FILENO);
        dup2(fd, STDERR_FILENO);
        if (options.maxFileBytes.has_value())
        {
            // After dup2, standard output and error hold the write end, so the originals can go;
            // the read end is then left only to the copier.
            close(pipeEnds[0]);
            close(pipeEnds[1]);
            // A failed write instead of a killed process; the ignored signal stays ignored in the
            // program that replaces this one.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{(rlim_t)*options.maxFileBytes, (rlim_t)*options.maxFileBytes};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent closes both ends so that the program is the copier's only writer, and the copier
    // stops when the program ends.
    if (pipeEnds[0] >= 0)
    {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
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
    // With WNOHANG, waitpid returns 0 while the child still runs, so reap(false) then reports
    // false.
    if (pid <= 0 || waitpid(pid, &raw, block ? 0 : WNOHANG) != pid)
        return false;
    // A child ended by SIGTERM (15) gives 143; one that called exit(2) gives 2.
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    // The copier ends once the program's end of the pipe is closed; the log is whole after it.
    if (copier > 0)
        waitpid(copier, nullptr, 0);
    copier = -1;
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

RenderRun runRenderer(const juce::StringArray& arguments, const RendererProcess::Options& options)
{
    RendererProcess process(arguments, options);
    RenderRun run;
    // A run killed after 60 s keeps exitCode -1, but its output is still read.
    if (process.waitForExit(60000))
        run.exitCode = process.exitCode();
    run.output = process.output();
    return run;
}

juce::StringArray tableRows(const juce::String& output)
{
    juce::StringArray rows;
    for (const auto& line : juce::StringArray::fromLines(output))
        if (line.trimStart().getIntValue() > 0 && line.substring(0, 3).trim().containsOnly("0123456789"))
            rows.add(line);
    return rows;
}

juce::var jsonIn(const juce::String& output)
{
    // The text from the first '{' to the last '}' is parsed; with no such pair in that order the
    // result is a void var.
    const auto start = output.indexOfChar('{');
    const auto end = output.lastIndexOfChar('}');
    return start >= 0 && end > start ? juce::JSON::parse(output.substring(start, end + 1)) : juce::var();
}
