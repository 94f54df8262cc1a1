// The one clock of the window benchmark: CLOCK_MONOTONIC, the clock the timing voice module
// records in the measured program, so that both sides' times compare.
#pragma once

#include <cstdint>
#include <ctime>

inline std::int64_t NowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}
