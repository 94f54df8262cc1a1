// A TTimer on a deadline grid: a timerfd (see TimerFd) read through a QSocketNotifier, so that
// tick k lands at start + k intervals however late the event loop wakes. The grid starts at the
// click that enabled the timer, when one is being dispatched (see TInputEventScope), else at now.
// Without a timerfd, a precise QTimer from now (Qt's default coarse one may fire up to 5 % early).
#pragma once

#include "platform/forms/Timer.h"
#include "platform/forms/TimerGrid.h"
#include "platform/forms/qt/TimerFd.h"

#include <QSocketNotifier>
#include <QTimer>

#include <memory>
#include <optional>

class TimerPeer : public ITimerPeer {
public:
    explicit TimerPeer(TTimer& timer);
    ~TimerPeer() override;

    void Start(int intervalMs) override;
    void Stop() override;

    // Whether the ticks come from a timerfd rather than the QTimer fallback.
    bool OnGrid() const { return notifier_ != nullptr; }
    // The grid the last Start laid, on CLOCK_MONOTONIC in milliseconds.
    const TTimerGrid& Grid() const { return grid_; }

private:
    void UseQTimer();
    void Expired();

    TTimer& timer_;
    TTimerGrid grid_;
    std::optional<TimerFd> fd_;
    // Declared after fd_: it is destroyed first, so it never watches a closed descriptor.
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unique_ptr<QTimer> qtimer_;
};
