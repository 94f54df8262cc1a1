// The page's clock, performance.now(), and its timeouts.
#include "platform/forms/web/TimerPeer.h"

#include "platform/forms/web/Dom.h"

#include <cmath>
#include <emscripten/emscripten.h>

TWebTimerPeer::~TWebTimerPeer() {
    Stop();
}

void TWebTimerPeer::Start(int intervalMs) {
    Stop();
    // From the moment of the click (or key) that started it, as on the desktop, where the
    // message's own time is when it happened.
    grid_.Start(lintuvo_dom_event_time(), intervalMs);
    running_ = true;
    Wait();
}

void TWebTimerPeer::Stop() {
    if (timeout_)
        lintuvo_dom_clear_timeout(timeout_);
    timeout_ = 0;
    running_ = false;
}

namespace {

// Timeouts count whole milliseconds, cutting the fraction off: one may come up to this much
// before its deadline, and then it is the tick (waiting again would cost a timeout's least
// delay, 4 ms once they nest).
constexpr double kTimeoutGrain = 1.0;

} // namespace

void TWebTimerPeer::Wait() {
    double wait = std::floor(grid_.Deadline() - lintuvo_dom_now());
    timeout_ = lintuvo_dom_set_timeout(wait > 0 ? wait : 0, this);
}

extern "C" EMSCRIPTEN_KEEPALIVE void lintuvo_event_timeout(void* timer) {
    TWebTimerPeer::Woken(timer);
}

void TWebTimerPeer::Woken(void* data) {
    auto* self = static_cast<TWebTimerPeer*>(data);
    self->timeout_ = 0;
    if (!self->running_)
        return;
    bool due = self->grid_.Wake(lintuvo_dom_now(), kTimeoutGrain);
    // Waiting first: the handler may stop the timer, restart it or destroy this peer.
    self->Wait();
    if (due)
        self->timer_.Fire();
}
