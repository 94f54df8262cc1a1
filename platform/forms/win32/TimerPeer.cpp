// Timer ticks as WM_TIMER messages of the user-interface thread's message loop.
#include "platform/forms/win32/TimerPeer.h"

#include "platform/forms/Exception.h"

namespace {

// Turns WM_TIMER messages on a message-only window into Fire calls on the owning timer. The
// constructor stores the peer in the window's user data, and WindowProc reads it back there, so
// ticks reach the right object. They arrive only while the thread that made the window dispatches
// messages.
const wchar_t kTimerClass[] = L"LintuvoTimer";
constexpr UINT_PTR kTimerId = 1;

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
    // Setting the timer again restarts its interval from now.
    if (!::SetTimer(window_, kTimerId, static_cast<UINT>(intervalMs), nullptr))
        throw Exception("not enough timers are available");
    running_ = true;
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
        // The user data is zero until the constructor fills it, after the window exists.
        if (auto* self =
                reinterpret_cast<TWin32TimerPeer*>(::GetWindowLongPtrW(window, GWLP_USERDATA)))
            self->timer_.Fire();
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}
