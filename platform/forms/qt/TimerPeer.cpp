// Each timeout is one tick of the component.
#include "platform/forms/qt/TimerPeer.h"

TimerPeer::TimerPeer(TTimer& timer) {
    qtimer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&qtimer_, &QTimer::timeout, [&timer] { timer.Fire(); });
}

void TimerPeer::Start(int intervalMs) {
    qtimer_.start(intervalMs);
}

void TimerPeer::Stop() {
    qtimer_.stop();
}
