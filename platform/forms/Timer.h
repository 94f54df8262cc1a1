// TTimer: calls OnTimer every Interval milliseconds while Enabled.
#pragma once

#include "platform/forms/Component.h"
#include "platform/forms/Peers.h"

#include <memory>

class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

    const char* ClassName() const override { return "TTimer"; }

    // Enabling an enabled timer or disabling a disabled one changes nothing: the beat keeps its
    // phase. Starting gives the first tick one full interval later.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    int Interval() const { return interval_; }
    void SetInterval(int ms);

    TNotifyEvent OnTimer;

    // Whether ticks are arriving: enabled with a positive interval.
    bool Running() const { return running_; }
    // One tick, called by the peer (and by tests in its place); does nothing unless running.
    void Fire();

    // Replaces the backend's peer, which then runs if the timer does; tests give one that
    // records what the component asks of it.
    void SetPeer(std::unique_ptr<ITimerPeer> peer);

    bool SetProperty(std::string_view name, const TPropertyValue& value) override;
    bool SetEvent(std::string_view name, const THandler& handler) override;

private:
    void Update(bool restart);

    bool enabled_ = true;
    int interval_ = 1000;
    bool running_ = false;
    std::unique_ptr<ITimerPeer> peer_;
};
