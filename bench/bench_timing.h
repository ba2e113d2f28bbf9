// Timing a benchmark step over several runs.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

// The fastest and the middle run, in milliseconds: on a shared machine the fastest is the one
// least disturbed, the middle one what to expect.
struct Timing {
    double minMs;
    double medianMs;
};

// Runs `work` `runs` times (at least once), `prepare` before each run and outside its time.
template <typename Work, typename Prepare>
Timing TimeRuns(int runs, Work work, Prepare prepare) {
    std::vector<double> times;
    for (int i = 0; i < std::max(runs, 1); ++i) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    return Timing{times.front(), times[times.size() / 2]};
}

template <typename Work>
Timing TimeRuns(int runs, Work work) {
    return TimeRuns(runs, work, [] {});
}
