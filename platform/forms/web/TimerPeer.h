// A TTimer on a deadline grid over performance.now(): each wait is one setTimeout to the next
// deadline, never setInterval, so ticks stay on the grid and a tab that was hidden gets one tick
// when it comes back, not a burst.
#pragma once

#include "platform/forms/Peers.h"
#include "platform/forms/Timer.h"
#include "platform/forms/TimerGrid.h"

class TWebTimerPeer : public ITimerPeer {
public:
    explicit TWebTimerPeer(TTimer& timer) : timer_(timer) {}
    ~TWebTimerPeer() override;
    TWebTimerPeer(const TWebTimerPeer&) = delete;
    TWebTimerPeer& operator=(const TWebTimerPeer&) = delete;

    void Start(int intervalMs) override;
    void Stop() override;

    // The page's timeout for this timer has come.
    static void Woken(void* self);

private:
    void Wait();

    TTimer& timer_;
    TTimerGrid grid_;
    int timeout_ = 0;
    bool running_ = false;
};
