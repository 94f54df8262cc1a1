// The deadlines of a timer that keeps its beat: tick k is due at start + k intervals, however late
// each wake-up comes. Plain arithmetic on milliseconds, apart from any clock.
#pragma once

class TTimerGrid {
public:
    // The first tick is due one full interval after `now`.
    void Start(double now, double intervalMs);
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
