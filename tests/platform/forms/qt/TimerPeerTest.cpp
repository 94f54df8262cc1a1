// The Qt backend's timer peer, for real under the offscreen platform: the phase rules of TTimer on
// a timerfd grid, a loop held up for several intervals, a tick already due when the timer stops or
// dies, and the fallback when no file descriptor is left; the grid laid from the stamp of the click
// that enabled the timer, and the timerfd armed where the grid says. Real time drives it, on short
// intervals; the checks are on counts, on the grid laid and on lower bounds (a tick is never
// early), never on lateness.
#include "platform/forms/qt/TimerPeer.h"
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/forms/InputEventTime.h"
#include "platform/forms/Panel.h"
#include "platform/forms/Timer.h"
#include "platform/forms/qt/EventTime.h"
#include "platform/forms/qt/TimerFd.h"
#include "platform/forms/qt/WidgetPeer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <sys/timerfd.h>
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
    // Gives the timer a peer of this backend and returns it, to see the grid it lays.
    TimerPeer& OwnPeer(TTimer& of) {
        auto owned = std::make_unique<TimerPeer>(of);
        TimerPeer& peer = *owned;
        of.SetPeer(std::move(owned));
        return peer;
    }
};

double Ms(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(t.time_since_epoch()).count();
}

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

// A time on CLOCK_MONOTONIC in whole milliseconds as the X server stamps it: modulo 2^32.
std::uint32_t StampOf(double ms) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms));
}

// A click, as the display delivers it: a press and a release over the widget, both stamped.
void Click(QWidget* widget, std::uint64_t stamp) {
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        event.setTimestamp(stamp);
        QApplication::sendEvent(widget, &event);
    }
}

TEST_F(TimerPeerTest, EnabledByAClickTheGridStartsAtTheClicksStampIfItIsBelievable) {
    TimerPeer& peer = OwnPeer(*timer);
    timer->SetInterval(1500);
    auto* form = new TForm(&Application);
    form->SetClientSize(200, 100);
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 200, 100);
    panel->OnClick = [this](TObject*) { timer->SetEnabled(true); };
    form->Show();
    QWidget* widget = dynamic_cast<WidgetPeer&>(*panel->Peer()).Widget();

    const struct {
        const char* what;
        std::optional<int> stampAgo; // ms before now; none: a stamp of 0
        bool taken;
    } rows[] = {
        {"a click the loop got to late", 40, true},
        {"this very millisecond", 0, true},
        {"an interval and more ago: not this click's", 1600, false},
        {"a minute ahead of now: another clock", -60'000, false},
        {"no stamp", std::nullopt, false},
    };
    for (const auto& row : rows) {
        timer->SetEnabled(false);
        // Whole milliseconds, as the display's stamps count them.
        const double stampMs = std::floor(MonotonicNowMs()) - row.stampAgo.value_or(0);
        const std::uint64_t stamp = row.stampAgo ? StampOf(stampMs) : 0;
        const double before = MonotonicNowMs();
        Click(widget, stamp);
        const double after = MonotonicNowMs();
        ASSERT_TRUE(timer->Running()) << row.what;
        if (row.taken)
            EXPECT_EQ(peer.Grid().StartTime(), stampMs) << row.what;
        else {
            EXPECT_GE(peer.Grid().StartTime(), before) << row.what;
            EXPECT_LE(peer.Grid().StartTime(), after) << row.what;
        }
        EXPECT_EQ(peer.Grid().Deadline(), peer.Grid().StartTime() + 1500) << row.what;
    }

    // A click while it runs changes nothing: the beat keeps the first click's phase.
    const double laid = peer.Grid().StartTime();
    Click(widget, StampOf(std::floor(MonotonicNowMs())));
    EXPECT_EQ(peer.Grid().StartTime(), laid);
    form->Free();
}

TEST_F(TimerPeerTest, TheFirstTickComesOneIntervalAfterTheClickNotAfterItsHandler) {
    TimerPeer& peer = OwnPeer(*timer);
    timer->SetInterval(100);
    const double clicked = MonotonicNowMs() - 30;
    {
        TInputEventScope click(clicked);
        timer->SetEnabled(true);
    }
    EXPECT_EQ(peer.Grid().StartTime(), clicked);
    ASSERT_TRUE(WaitForTicks(3));
    for (std::size_t k = 0; k < ticks.size(); ++k)
        EXPECT_GE(Ms(ticks[k]), clicked + 100.0 * static_cast<double>(k + 1)) << "tick " << k + 1;
}

TEST_F(TimerPeerTest, ATimerEnabledByAnotherTimersTickCountsFromThatTick) {
    // Inside a click's handler (a modal loop, say), ticks still come; what they enable is theirs.
    const double clicked = MonotonicNowMs() - 5;
    TInputEventScope click(clicked);
    TTimer second(nullptr);
    second.SetEnabled(false);
    second.SetInterval(1000);
    TimerPeer& secondPeer = OwnPeer(second);
    double tickedAt = 0;
    timer->SetInterval(20);
    timer->OnTimer = [&](TObject*) {
        tickedAt = MonotonicNowMs();
        ticks.push_back(Clock::now());
        second.SetEnabled(true);
    };
    timer->SetEnabled(true);
    ASSERT_TRUE(WaitForTicks(1));
    timer->SetEnabled(false);
    EXPECT_GE(secondPeer.Grid().StartTime(), tickedAt);
    EXPECT_EQ(TInputEventScope::Current(), clicked) << "the click's scope is back";
}

// The timerfd is armed at the grid's first deadline, absolutely: what is left of its wait, read
// from the kernel, is that deadline less the time of the reading.
TEST(TimerFdTest, ArmsTheFirstExpiryWhereTheGridSaysThenEveryInterval) {
    std::optional<TimerFd> fd = TimerFd::Create();
    ASSERT_TRUE(fd);
    const double first = MonotonicNowMs() + 700.25;
    ASSERT_TRUE(fd->Arm(first, 1500));
    const double before = MonotonicNowMs();
    itimerspec left{};
    ASSERT_EQ(timerfd_gettime(fd->Fd(), &left), 0);
    const double after = MonotonicNowMs();
    const double leftMs = static_cast<double>(left.it_value.tv_sec) * 1000.0 +
                          static_cast<double>(left.it_value.tv_nsec) / 1e6;
    EXPECT_LE(leftMs, first - before + 0.001);
    EXPECT_GE(leftMs, first - after - 0.001);
    EXPECT_EQ(left.it_interval.tv_sec, 1);
    EXPECT_EQ(left.it_interval.tv_nsec, 500'000'000);

    // A first expiry already passed (a click a whole interval ago) expires at once.
    ASSERT_TRUE(fd->Arm(MonotonicNowMs() - 0.5, 1500));
    EXPECT_EQ(fd->TakeExpirations(), 1u);
    EXPECT_FALSE(fd->Arm(MonotonicNowMs(), 0));
}

} // namespace
