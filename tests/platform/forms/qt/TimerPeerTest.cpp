// The Qt backend's timer peer, for real under the offscreen platform: the phase rules of TTimer on
// a timerfd grid, a loop held up for several intervals, a tick already due when the timer stops or
// dies, and the fallback when no file descriptor is left. Real time drives it, on short intervals;
// the checks are on counts and on lower bounds (a tick is never early), never on lateness.
#include "platform/forms/qt/TimerPeer.h"
#include "platform/forms/Application.h"
#include "platform/forms/Timer.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock; // CLOCK_MONOTONIC, the timerfd's clock
using std::chrono::milliseconds;

struct TimerPeerTest : ::testing::Test {
    std::unique_ptr<TTimer> timer;
    std::vector<Clock::time_point> ticks;

    void SetUp() override {
        Application.Initialize();
        timer = std::make_unique<TTimer>(nullptr);
        timer->SetEnabled(false);
        timer->OnTimer = [this](TObject*) { ticks.push_back(Clock::now()); };
    }

    // Runs the loop until `count` ticks have come, or a generous limit.
    bool WaitForTicks(std::size_t count) {
        return Application.ProcessMessagesUntil([&] { return ticks.size() >= count; },
                                                std::chrono::seconds(20));
    }
    static void RunLoopFor(milliseconds time) {
        Application.ProcessMessagesUntil([] { return false; }, time);
    }
};

TEST_F(TimerPeerTest, TicksComeOnTheGridFromEnablingNeverEarly) {
    auto peer = std::make_unique<TimerPeer>(*timer);
    EXPECT_TRUE(peer->OnGrid());
    timer->SetPeer(std::move(peer));
    timer->SetInterval(40);
    const Clock::time_point enabled = Clock::now();
    timer->SetEnabled(true);
    ASSERT_TRUE(WaitForTicks(5));
    for (std::size_t k = 0; k < ticks.size(); ++k)
        EXPECT_GE(ticks[k], enabled + milliseconds(40) * (k + 1)) << "tick " << k + 1;
}

TEST_F(TimerPeerTest, EnablingARunningTimerAgainKeepsItsPhase) {
    timer->SetInterval(50);
    timer->SetEnabled(true);
    // A child pressing count up again and again: were each press a restart, no tick would come.
    QTimer presses;
    QObject::connect(&presses, &QTimer::timeout, [this] { timer->SetEnabled(true); });
    presses.start(5);
    EXPECT_TRUE(WaitForTicks(3));
}

TEST_F(TimerPeerTest, APausedTimerTicksNoMore) {
    timer->SetInterval(20);
    timer->SetEnabled(true);
    ASSERT_TRUE(WaitForTicks(1));
    timer->SetEnabled(false);
    const std::size_t seen = ticks.size();
    RunLoopFor(milliseconds(150));
    EXPECT_EQ(ticks.size(), seen);
}

TEST_F(TimerPeerTest, ATickAlreadyDueWhenTheTimerStopsIsDropped) {
    timer->SetInterval(20);
    timer->SetEnabled(true);
    std::this_thread::sleep_for(milliseconds(80)); // the loop is busy: the timer is readable
    timer->SetEnabled(false);
    RunLoopFor(milliseconds(150));
    EXPECT_TRUE(ticks.empty());
}

TEST_F(TimerPeerTest, AStoppedTimerStartsAFreshIntervalWhenEnabled) {
    timer->SetInterval(30);
    timer->SetEnabled(true);
    std::this_thread::sleep_for(milliseconds(100)); // three grid points passed unread
    timer->SetEnabled(false);
    const Clock::time_point enabled = Clock::now();
    timer->SetEnabled(true);
    ASSERT_TRUE(WaitForTicks(1));
    EXPECT_GE(ticks[0], enabled + milliseconds(30));
}

TEST_F(TimerPeerTest, ALoopHeldUpForSeveralIntervalsGetsOneTickNotABurst) {
    constexpr milliseconds interval(200);
    timer->SetInterval(static_cast<int>(interval.count()));
    const Clock::time_point enabled = Clock::now();
    timer->SetEnabled(true);
    // Held up past five grid points, to a quarter interval after the fifth: the next is far off.
    std::this_thread::sleep_until(enabled + interval * 5 + interval / 4);
    ASSERT_TRUE(WaitForTicks(1));
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    // One tick for the five points passed; the next is back on the grid laid at enabling. Seen
    // from their times, not their count at a moment: a loaded machine may let the sixth point
    // pass before the loop is asked again.
    ASSERT_TRUE(WaitForTicks(2));
    EXPECT_GE(ticks[0], enabled + interval * 5);
    EXPECT_GE(ticks[1], enabled + interval * 6);
}

TEST_F(TimerPeerTest, ANewIntervalWhileRunningCountsFromTheChange) {
    timer->SetInterval(30);
    timer->SetEnabled(true);
    ASSERT_TRUE(WaitForTicks(1));
    const Clock::time_point changed = Clock::now();
    timer->SetInterval(120);
    ASSERT_TRUE(WaitForTicks(2));
    EXPECT_GE(ticks[1], changed + milliseconds(120));
}

TEST_F(TimerPeerTest, ATimerDestroyedWithATickDueLeavesNothingBehind) {
    timer->SetInterval(20);
    timer->SetEnabled(true);
    std::this_thread::sleep_for(milliseconds(80));
    timer.reset(); // its notifier has a readable descriptor the loop has not seen yet
    RunLoopFor(milliseconds(100));
    EXPECT_TRUE(ticks.empty());
}

TEST_F(TimerPeerTest, ATimerDestroyedByItsOwnTickStopsThere) {
    timer->SetInterval(20);
    timer->OnTimer = [this](TObject*) {
        ticks.push_back(Clock::now());
        timer.reset();
    };
    timer->SetEnabled(true);
    ASSERT_TRUE(WaitForTicks(1));
    RunLoopFor(milliseconds(100));
    EXPECT_EQ(ticks.size(), 1u);
}

TEST_F(TimerPeerTest, WithoutFileDescriptorsLeftItStillTicks) {
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    rlimit none = limit;
    none.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    auto peer = std::make_unique<TimerPeer>(*timer);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    EXPECT_FALSE(peer->OnGrid());
    timer->SetPeer(std::move(peer));
    timer->SetInterval(20);
    const Clock::time_point enabled = Clock::now();
    timer->SetEnabled(true);
    ASSERT_TRUE(WaitForTicks(3));
    EXPECT_GE(ticks[0], enabled + milliseconds(20));
    timer->SetEnabled(false);
    const std::size_t seen = ticks.size();
    RunLoopFor(milliseconds(100));
    EXPECT_EQ(ticks.size(), seen);
}

} // namespace
