// The deadlines of a timer that keeps its beat: tick k is due at start + k intervals, however late
// each wake-up comes. Plain arithmetic on milliseconds, apart from any clock; every backend's
// timer lays its ticks on one.
#pragma once

#include <optional>

class TTimerGrid {
public:
    // Where a grid enabled at `now` starts: at the input event that enabled it, if there is one
    // and it lies no more than one interval before now; else (no event, a stamp from another
    // clock, ahead of now or long past) at now. So the first tick is never due before now, nor
    // more than one interval after it.
    static double StartFor(std::optional<double> eventTime, double now, double intervalMs);

    // The first tick is due one full interval after `start`.
    void Start(double start, double intervalMs);
    double StartTime() const { return start_; }
    double Deadline() const { return deadline_; }
    // Called when woken at `now`. Returns whether a tick is due, which it is from `early`
    // milliseconds before the deadline on; if so, the next deadline is the first grid point
    // after both, so that a wake-up late by several intervals gives one tick, not a burst, and
    // the beat goes on where it would have been.
    bool Wake(double now, double early = 0);

private:
    double start_ = 0;
    double interval_ = 0;
    double deadline_ = 0;
};
