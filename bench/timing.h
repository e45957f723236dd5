#pragma once

#include <functional>

// Median wall-clock and processor milliseconds of several runs. On a machine shared with other work the
// processor time is what the same run takes when it has the machine to itself.
struct Timing
{
    double wall = 0;
    double cpu = 0;
};

Timing medianTiming(int runs, const std::function<void()> &operation);

// The resident set of this process in MB, from the kernel's own account; 0 where there is none.
double residentMegabytes();
