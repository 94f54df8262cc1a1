// TTimer: the peer runs only while enabled; a change that keeps it running keeps its phase.
#include "platform/forms/Timer.h"

#include "platform/forms/Application.h"
#include "platform/forms/Backend.h"

// Derives one running state from the enabled flag and the interval, and starts or stops the peer
// to match. Changes to either go through Update, which creates the peer only once Application is
// initialized. Ticks come back through Fire, which runs OnTimer by way of Application.
TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
    Update(false);
}

TTimer::~TTimer() {
    if (peer_ && running_)
        peer_->Stop();
}

void TTimer::SetEnabled(bool enabled) {
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    Update(false);
}

void TTimer::SetInterval(int ms) {
    if (ms == interval_)
        return;
    interval_ = ms;
    Update(true);
}

void TTimer::Update(bool restart) {
    bool run = enabled_ && interval_ > 0;
    // An unchanged state needs no peer call unless a running timer got a new interval: going from
    // 1000 to 500 ms restarts it, while the same change on a disabled timer returns here.
    if (run == running_ && !(run && restart))
        return;
    running_ = run;
    if (!peer_ && Application.Initialized())
        peer_ = CreateTimerPeer(*this);
    if (!peer_)
        return;
    if (running_)
        peer_->Start(interval_); // restarts a running one
    else
        peer_->Stop();
}

void TTimer::SetPeer(std::unique_ptr<ITimerPeer> peer) {
    // The old peer is stopped before it is released, so it does not go on ticking for a timer that
    // now has another.
    if (peer_ && running_)
        peer_->Stop();
    peer_ = std::move(peer);
    if (peer_ && running_)
        peer_->Start(interval_);
}

void TTimer::Fire() {
    // A tick that still arrives after the timer was stopped is dropped here.
    if (!running_)
        return;
    Application.HandleEvent([this] {
        if (OnTimer)
            OnTimer(this);
    });
}

bool TTimer::SetProperty(std::string_view name, const TPropertyValue& value) {
    if (name == "Enabled")
        SetEnabled(value.AsBoolean());
    else if (name == "Interval") {
        int ms = value.AsInteger();
        if (ms < 0)
            throw Exception("an interval is not negative");
        SetInterval(ms);
    } else
        return TComponent::SetProperty(name, value);
    return true;
}

bool TTimer::SetEvent(std::string_view name, const THandler& handler) {
    if (name == "OnTimer") {
        AssignHandler(OnTimer, handler);
        return true;
    }
    return TComponent::SetEvent(name, handler);
}
