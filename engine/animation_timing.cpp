/*
 * Turns frame delays into running start times, then finds the frame for a moment by folding it
 * into one play and searching those starts.
 */
#include "engine/animation_timing.h"

#include <algorithm>
#include <cmath>

FrameTable MakeFrameTable(const std::vector<int>& delaysMs, int plays) {
    FrameTable table;
    table.plays = std::min(plays, kMostPlays);
    for (const int delay : delaysMs) {
        table.startMs.push_back(table.playMs);
        // At least 1 ms each, so starts strictly increase and the fmod divisor is never zero.
        table.playMs += std::max(delay, 1);
    }
    return table;
}

int FrameAtSeconds(const FrameTable& table, double seconds) {
    const int count = static_cast<int>(table.startMs.size());
    // Written as a negation so that NaN also gives frame 0.
    if (count <= 1 || !(seconds > 0)) return 0;
    const double ms = seconds * 1000;
    if (table.plays > 0 && ms >= double(table.playMs) * table.plays) return count - 1;
    const double withinPlay = std::fmod(ms, double(table.playMs));
    // First start beyond the moment, less one: with starts 0 and 100, 120 ms gives 2 - 1 = frame
    // 1.
    const auto after = std::upper_bound(table.startMs.begin(), table.startMs.end(), withinPlay,
                                        [](double t, int64_t start) { return t < double(start); });
    return static_cast<int>(after - table.startMs.begin()) - 1;
}
