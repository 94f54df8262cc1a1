// TTimer: what it asks of its peer when enabled, disabled or given a new interval, and that
// ticks reach OnTimer only while it runs.
#include "platform/forms/Timer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class RecordingPeer : public ITimerPeer {
public:
    // The timer owns its peer, so the log is only borrowed and must outlive both.
    explicit RecordingPeer(std::vector<std::string>& calls) : calls_(calls) {}
    void Start(int intervalMs) override { calls_.push_back("start " + std::to_string(intervalMs)); }
    void Stop() override { calls_.push_back("stop"); }

private:
    std::vector<std::string>& calls_;
};

struct TimerTest : ::testing::Test {
    // Declared before the timer, so destroyed after it: a timer still running at the end of a test
    // writes its last "stop" here.
    std::vector<std::string> calls;
    std::unique_ptr<TTimer> timer;
    int ticks = 0;

    // A new timer is enabled at 1000 ms, so it is disabled and set to 1500 before the peer is
    // attached. The log then starts empty.
    void SetUp() override {
        timer = std::make_unique<TTimer>(nullptr);
        timer->SetEnabled(false);
        timer->SetInterval(1500);
        timer->OnTimer = [this](TObject*) { ++ticks; };
        timer->SetPeer(std::make_unique<RecordingPeer>(calls));
    }
};

TEST_F(TimerTest, StartsEnabledWithASecond) {
    TTimer fresh(nullptr);
    EXPECT_TRUE(fresh.Enabled());
    EXPECT_EQ(fresh.Interval(), 1000);
}

TEST_F(TimerTest, EnablingTwiceKeepsThePhase) {
    timer->SetEnabled(true);
    // A second start would begin the interval again and delay the next tick.
    timer->SetEnabled(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"start 1500"}));
}

TEST_F(TimerTest, DisablingTwiceStopsOnce) {
    timer->SetEnabled(true);
    timer->SetEnabled(false);
    timer->SetEnabled(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"start 1500", "stop"}));
}

TEST_F(TimerTest, EnablingAStoppedTimerStartsAFreshInterval) {
    timer->SetEnabled(true);
    timer->SetEnabled(false);
    timer->SetEnabled(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"start 1500", "stop", "start 1500"}));
}

TEST_F(TimerTest, ANewIntervalRestartsOnlyARunningTimer) {
    // While disabled, the interval is only stored. Once running, the same 500 again does nothing,
    // 700 restarts without a "stop" first, and 0 stops the peer yet leaves Enabled true; only
    // Running tells the difference.
    timer->SetInterval(500);
    EXPECT_TRUE(calls.empty());
    timer->SetEnabled(true);
    timer->SetInterval(500);
    timer->SetInterval(700);
    timer->SetInterval(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"start 500", "start 700", "stop"}));
    EXPECT_TRUE(timer->Enabled());
    EXPECT_FALSE(timer->Running());
}

TEST_F(TimerTest, TicksReachTheHandlerOnlyWhileRunning) {
    timer->Fire();
    EXPECT_EQ(ticks, 0);
    timer->SetEnabled(true);
    timer->Fire();
    timer->Fire();
    EXPECT_EQ(ticks, 2);
    timer->SetEnabled(false);
    timer->Fire(); // a tick that was already on its way
    EXPECT_EQ(ticks, 2);
}

TEST_F(TimerTest, DestroyingARunningTimerStopsIt) {
    timer->SetEnabled(true);
    // The peer must hear "stop" before it is destroyed along with the timer.
    timer.reset();
    EXPECT_EQ(calls, (std::vector<std::string>{"start 1500", "stop"}));
}

} // namespace
