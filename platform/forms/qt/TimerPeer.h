// A TTimer as a precise QTimer: Qt's default coarse timer may fire up to 5 % early.
#pragma once

#include "platform/forms/Timer.h"

#include <QTimer>

class TimerPeer : public ITimerPeer {
public:
    explicit TimerPeer(TTimer& timer);

    void Start(int intervalMs) override;
    void Stop() override;

private:
    QTimer qtimer_;
};
