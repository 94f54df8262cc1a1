// Grid points are computed from the start, never by adding intervals up, so no error accumulates.
#include "platform/forms/TimerGrid.h"

#include <cmath>

double TTimerGrid::StartFor(std::optional<double> eventTime, double now, double intervalMs) {
    if (eventTime && *eventTime <= now && now - *eventTime <= intervalMs)
        return *eventTime;
    return now;
}

void TTimerGrid::Start(double start, double intervalMs) {
    start_ = start;
    interval_ = intervalMs;
    deadline_ = start + intervalMs;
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
