// The timerfd behind the Qt timer peer.
#include "platform/forms/qt/TimerFd.h"

#include <cerrno>
#include <cmath>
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

bool TimerFd::Arm(double firstMs, int intervalMs) {
    if (intervalMs <= 0 || !(firstMs > 0))
        return false;
    const timespec interval{intervalMs / 1000, static_cast<long>(intervalMs % 1000) * 1'000'000};
    const auto firstNs = static_cast<long long>(std::llround(firstMs * 1e6));
    const timespec first{static_cast<time_t>(firstNs / 1'000'000'000),
                         static_cast<long>(firstNs % 1'000'000'000)};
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
