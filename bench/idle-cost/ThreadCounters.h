#pragma once

#include <string>
#include <vector>

// What the kernel counts for each thread of this process (/proc/self/task): the wake-ups (a switch
// off the CPU, voluntary or not, is followed by one) and the time on a CPU. Read twice, the
// difference is what each thread cost over the interval.
struct ThreadCounters
{
    struct Thread
    {
        int tid = 0;
        std::string name;
        long long switches = 0; // voluntary + nonvoluntary context switches
        long long cpuNanos = 0; // schedstat's time on a CPU
    };

    static std::vector<Thread> read();
    // Resident memory of the process in kB (VmRSS).
    static long long residentKb();
};
