// A timer: SetTimer on a message-only window of its own, so it lives apart from any form, on a
// deadline grid over the performance counter (see TimerGrid): each wait one SetTimer to the next
// deadline, so that ticks stay on the grid however late WM_TIMER comes. The grid starts at the
// click or key that enabled the timer while its message is handled, else at now.
#pragma once

#include "platform/forms/Peers.h"
#include "platform/forms/Timer.h"
#include "platform/forms/TimerGrid.h"

#include "platform/Windows.h"

class TWin32TimerPeer : public ITimerPeer {
public:
    explicit TWin32TimerPeer(TTimer& timer);
    ~TWin32TimerPeer() override;
    TWin32TimerPeer(const TWin32TimerPeer&) = delete;
    TWin32TimerPeer& operator=(const TWin32TimerPeer&) = delete;

    void Start(int intervalMs) override;
    void Stop() override;

    // The grid the last Start laid, on TimerClockMs.
    const TTimerGrid& Grid() const { return grid_; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool Wait(double now);
    void Woken();

    TTimer& timer_;
    TTimerGrid grid_;
    HWND window_ = nullptr;
    bool running_ = false;
};
