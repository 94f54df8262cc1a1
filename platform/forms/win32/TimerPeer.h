// A timer: SetTimer on a message-only window of its own, so it lives apart from any form.
#pragma once

#include "platform/forms/Peers.h"
#include "platform/forms/Timer.h"

#include "platform/Windows.h"

class TWin32TimerPeer : public ITimerPeer {
public:
    explicit TWin32TimerPeer(TTimer& timer);
    ~TWin32TimerPeer() override;
    TWin32TimerPeer(const TWin32TimerPeer&) = delete;
    TWin32TimerPeer& operator=(const TWin32TimerPeer&) = delete;

    void Start(int intervalMs) override;
    void Stop() override;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    TTimer& timer_;
    HWND window_ = nullptr;
    bool running_ = false;
};
