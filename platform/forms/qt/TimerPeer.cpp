// Each readable timerfd is one tick, however many grid points it has passed: a loop held up for
// several intervals gets one tick, not a burst, and the next one is back on the grid.
#include "platform/forms/qt/TimerPeer.h"

#include "platform/forms/InputEventTime.h"
#include "platform/forms/qt/EventTime.h"

TimerPeer::TimerPeer(TTimer& timer) : timer_(timer), fd_(TimerFd::Create()) {
    if (!fd_) {
        UseQTimer();
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(fd_->Fd(), QSocketNotifier::Read);
    notifier_->setEnabled(false);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Expired(); });
}

TimerPeer::~TimerPeer() = default;

void TimerPeer::UseQTimer() {
    if (notifier_) {
        // Not deleted at once: this may run inside the notifier's own signal.
        notifier_->setEnabled(false);
        notifier_.release()->deleteLater();
    }
    fd_.reset();
    qtimer_ = std::make_unique<QTimer>();
    qtimer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(qtimer_.get(), &QTimer::timeout, [this] {
        TInputEventScope tick(std::nullopt);
        timer_.Fire();
    });
}

void TimerPeer::Start(int intervalMs) {
    const double now = MonotonicNowMs();
    grid_.Start(TTimerGrid::StartFor(TInputEventScope::Current(), now, intervalMs), intervalMs);
    if (notifier_ && !fd_->Arm(grid_.Deadline(), intervalMs))
        UseQTimer();
    if (qtimer_) {
        grid_.Start(now, intervalMs);
        qtimer_->start(intervalMs);
        return;
    }
    notifier_->setEnabled(true);
}

void TimerPeer::Stop() {
    if (qtimer_) {
        qtimer_->stop();
        return;
    }
    notifier_->setEnabled(false);
    fd_->Disarm();
}

void TimerPeer::Expired() {
    // Nothing to read when the timer was stopped or restarted after the loop saw it readable.
    if (fd_->TakeExpirations() == 0)
        return;
    // No input caused this tick: a timer its handler enables counts from now.
    TInputEventScope tick(std::nullopt);
    timer_.Fire(); // last: the handler may destroy this peer
}
