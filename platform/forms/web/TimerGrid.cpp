// Grid points are computed from the start, never by adding intervals up, so no error accumulates.
#include "platform/forms/web/TimerGrid.h"

#include <cmath>

void TTimerGrid::Start(double now, double intervalMs) {
    start_ = now;
    interval_ = intervalMs;
    deadline_ = now + intervalMs;
}

bool TTimerGrid::Wake(double now, double early) {
    if (interval_ <= 0 || now < deadline_ - early)
        return false;
    if (now < deadline_)
        now = deadline_; // an early tick takes the deadline's place
    double passed = std::floor((now - start_) / interval_);
    double next = start_ + (passed + 1) * interval_;
    // Rounding may put `next` at or before `now` right at a grid point.
    while (next <= now)
        next += interval_;
    deadline_ = next;
    return true;
}
