// The timerfd behind the Qt timer peer.
#include "platform/forms/qt/TimerFd.h"

#include <cerrno>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

std::optional<TimerFd> TimerFd::Create() {
    const int fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    return TimerFd(fd);
}

TimerFd::TimerFd(TimerFd&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

TimerFd::~TimerFd() {
    if (fd_ >= 0)
        close(fd_);
}

bool TimerFd::Arm(int intervalMs) {
    timespec now{};
    if (intervalMs <= 0 || clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return false;
    const timespec interval{intervalMs / 1000, static_cast<long>(intervalMs % 1000) * 1'000'000};
    timespec first{now.tv_sec + interval.tv_sec, now.tv_nsec + interval.tv_nsec};
    if (first.tv_nsec >= 1'000'000'000) {
        ++first.tv_sec;
        first.tv_nsec -= 1'000'000'000;
    }
    // Periodic from an absolute start: the kernel keeps every later expiry on the same grid.
    const itimerspec grid{interval, first};
    return timerfd_settime(fd_, TFD_TIMER_ABSTIME, &grid, nullptr) == 0;
}

void TimerFd::Disarm() {
    // Setting the timer also clears the expirations not yet read.
    const itimerspec off{};
    timerfd_settime(fd_, 0, &off, nullptr);
}

std::uint64_t TimerFd::TakeExpirations() {
    std::uint64_t expirations = 0;
    ssize_t n;
    do
        n = read(fd_, &expirations, sizeof expirations);
    while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(sizeof expirations) ? expirations : 0;
}
