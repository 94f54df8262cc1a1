// A Linux timerfd that expires on an absolute CLOCK_MONOTONIC grid: start time plus k intervals.
// Unlike a poll() timeout, which the kernel may run late by rounding and slack, the grid does not
// slip from tick to tick, and a late reader finds how many grid points it missed.
#pragma once

#include <cstdint>
#include <optional>

class TimerFd {
public:
    // None when the kernel gives no timer (no file descriptors left, for one).
    static std::optional<TimerFd> Create();

    TimerFd(TimerFd&& other) noexcept;
    TimerFd& operator=(TimerFd&&) = delete;
    ~TimerFd();

    // The descriptor, readable once a grid point has passed.
    int Fd() const { return fd_; }

    // Lays the grid: the first expiry at `firstMs` on CLOCK_MONOTONIC (at once if that has
    // passed), then one every interval. False if the kernel refused.
    bool Arm(double firstMs, int intervalMs);
    void Disarm();
    // Grid points passed since the last read (and the arming); 0 when none, so a reader woken
    // for nothing, or after Disarm, finds nothing.
    std::uint64_t TakeExpirations();

private:
    explicit TimerFd(int fd) : fd_(fd) {}

    int fd_;
};
