/*
 * Reads the kernel's per-thread counters for this process by listing /proc/self/task and reading
 * each thread's comm, status and schedstat files. Each call to read() gives one snapshot, so a
 * caller takes the difference of two snapshots around an interval. residentKb() uses the same
 * status-line scan on the whole process's status file.
 */
#include "ThreadCounters.h"

#include <dirent.h>

#include <fstream>
#include <sstream>

namespace
{
std::string firstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

long long statusField(const std::string& path, const std::string& key)
{
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::stoll(line.substr(key.size()));
    // A key that is absent, or a file that cannot be opened, gives 0.
    return 0;
}
} // namespace

std::vector<ThreadCounters::Thread> ThreadCounters::read()
{
    std::vector<Thread> threads;
    DIR* dir = opendir("/proc/self/task");
    if (dir == nullptr)
        return threads;
    while (const auto* entry = readdir(dir))
    {
        // Skips "." and ".."; each other entry is named by a thread id.
        if (entry->d_name[0] == '.')
            continue;
        const std::string task = std::string("/proc/self/task/") + entry->d_name;
        Thread thread;
        thread.tid = std::stoi(entry->d_name);
        thread.name = firstLine(task + "/comm");
        thread.switches = statusField(task + "/status", "voluntary_ctxt_switches:") +
                          statusField(task + "/status", "nonvoluntary_ctxt_switches:");
        // The first field of schedstat is the time on a CPU in nanoseconds.
        std::istringstream(firstLine(task + "/schedstat")) >> thread.cpuNanos;
        threads.push_back(thread);
    }
    closedir(dir);
    return threads;
}

long long ThreadCounters::residentKb()
{
    return statusField("/proc/self/status", "VmRSS:");
}
