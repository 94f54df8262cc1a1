// Timer ticks as WM_TIMER messages of the user-interface thread's message loop.
#include "platform/forms/win32/TimerPeer.h"

#include "platform/forms/Exception.h"
#include "platform/forms/InputEventTime.h"
#include "platform/forms/win32/MessageTime.h"

#include <cmath>

namespace {

// Turns WM_TIMER messages on a message-only window into Fire calls on the owning timer. The
// constructor stores the peer in the window's user data, and WindowProc reads it back there, so
// ticks reach the right object. They arrive only while the thread that made the window dispatches
// messages.
const wchar_t kTimerClass[] = L"LintuvoTimer";
constexpr UINT_PTR kTimerId = 1;

// A timer counts from the system's last clock tick, so WM_TIMER may come before its deadline on
// the performance counter. Up to half the shortest wait early, it is the tick: waiting again
// would make it later than that.
constexpr double kEarlyGrain = USER_TIMER_MINIMUM / 2.0;

} // namespace

TWin32TimerPeer::TWin32TimerPeer(TTimer& timer) : timer_(timer) {
    // The static initializer registers the class once, for the first timer; later timers share it,
    // as registering the same name again would fail.
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &WindowProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = kTimerClass;
        return ::RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
    window_ = ::CreateWindowExW(0, kTimerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                ::GetModuleHandleW(nullptr), nullptr);
    if (!window_)
        throw Exception("cannot create the timer's window");
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TWin32TimerPeer::~TWin32TimerPeer() {
    Stop();
    ::DestroyWindow(window_);
}

void TWin32TimerPeer::Start(int intervalMs) {
    const double now = TimerClockMs();
    grid_.Start(TTimerGrid::StartFor(TInputEventScope::Current(), now, intervalMs), intervalMs);
    if (!Wait(now))
        throw Exception("not enough timers are available");
    running_ = true;
}

bool TWin32TimerPeer::Wait(double now) {
    // Whole milliseconds, rounded up so as not to come early; setting the timer again replaces
    // the wait before.
    const double wait = std::ceil(grid_.Deadline() - now);
    return ::SetTimer(window_, kTimerId, wait > 0 ? static_cast<UINT>(wait) : 0, nullptr) != 0;
}

void TWin32TimerPeer::Woken() {
    if (!running_)
        return;
    const double now = TimerClockMs();
    const bool due = grid_.Wake(now, kEarlyGrain);
    // Waiting first: the handler may stop the timer, restart it or destroy this peer. The timer
    // already set ticks on if the new wait cannot be set.
    Wait(now);
    if (!due)
        return;
    TInputEventScope tick(std::nullopt); // what the handler enables counts from now
    timer_.Fire();
}

void TWin32TimerPeer::Stop() {
    // Only a timer that Start has set is killed, so Stop may come twice or before Start.
    if (running_)
        ::KillTimer(window_, kTimerId);
    running_ = false;
}

LRESULT CALLBACK TWin32TimerPeer::WindowProc(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
    if (message == WM_TIMER && wParam == kTimerId) {
        if (auto* self =
                reinterpret_cast<TWin32TimerPeer*>(::GetWindowLongPtrW(window, GWLP_USERDATA)))
            self->Woken();
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}
