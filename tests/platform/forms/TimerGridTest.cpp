// The timers' deadline grid: ticks on start + k intervals, one tick after a late wake-up and
// back on the grid, nothing for an early one; the start at the enabling input event when it is
// believable, else at now.
#include "platform/forms/TimerGrid.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(TimerGridTest, FirstTickIsOneFullIntervalAfterStart) {
    TTimerGrid grid;
    grid.Start(1000.25, 1500);
    EXPECT_EQ(grid.Deadline(), 2500.25);
    EXPECT_FALSE(grid.Wake(2500.0));
    EXPECT_EQ(grid.Deadline(), 2500.25) << "an early wake-up moves nothing";
}

TEST(TimerGridTest, WakeUpsStayOnTheGridHoweverLateEach) {
    const struct {
        double wake;     // since start
        double deadline; // next one after it, since start
    } rows[] = {
        {1500, 3000},   // on time
        {3000.9, 4500}, // a little late: the next one is not pushed back
        {4502, 6000},   //
        {6000 + 1499, 7500},
        {7500 + 4 * 1500 + 300, 7500 + 5 * 1500}, // a hidden tab: one tick, then back on the grid
    };
    TTimerGrid grid;
    grid.Start(0, 1500);
    for (const auto& row : rows) {
        EXPECT_TRUE(grid.Wake(row.wake)) << row.wake;
        EXPECT_EQ(grid.Deadline(), row.deadline) << row.wake;
    }
}

TEST(TimerGridTest, NoDriftOverALongRun) {
    TTimerGrid grid;
    grid.Start(0.1, 1500);
    for (int k = 1; k <= 100000; ++k)
        ASSERT_TRUE(grid.Wake(0.1 + k * 1500.0 + 0.7)) << k; // each wake a little late
    EXPECT_NEAR(grid.Deadline(), 0.1 + 100001 * 1500.0, 1e-6);
}

TEST(TimerGridTest, AWakeUpWithinTheGrainBeforeTheDeadlineIsTheTick) {
    TTimerGrid grid;
    grid.Start(0.4, 1500);
    EXPECT_FALSE(grid.Wake(1499.3, 1.0)) << "more than the grain early";
    EXPECT_TRUE(grid.Wake(1499.6, 1.0));
    EXPECT_EQ(grid.Deadline(), 3000.4) << "the next deadline is the next grid point";
    EXPECT_TRUE(grid.Wake(2999.9, 1.0));
    EXPECT_EQ(grid.Deadline(), 4500.4);
}

TEST(TimerGridTest, RestartingTakesANewGrid) {
    TTimerGrid grid;
    grid.Start(0, 1500);
    ASSERT_TRUE(grid.Wake(1500));
    grid.Start(2000, 1500);
    EXPECT_EQ(grid.Deadline(), 3500);
    EXPECT_FALSE(grid.Wake(3000));
    EXPECT_TRUE(grid.Wake(3500));
}

TEST(TimerGridTest, StartsAtTheEnablingEventOnlyWithinOneIntervalBeforeNow) {
    const double now = 50'000.5;
    const struct {
        std::optional<double> event;
        double start;
    } rows[] = {
        {std::nullopt, now},      // enabled by code, not by input
        {now - 2.25, now - 2.25}, // the click a little before its handler ran
        {now, now},               //
        {now - 1500, now - 1500}, // a loop held up for a whole interval: the tick is due at once
        {now - 1500.25, now},     // older: a stale stamp, not this click's
        {now + 0.25, now},        // ahead of now: a stamp from another clock
        {-4e9, now},              //
    };
    for (const auto& row : rows) {
        const double start = TTimerGrid::StartFor(row.event, now, 1500);
        EXPECT_EQ(start, row.start) << (row.event ? *row.event - now : -1);
        TTimerGrid grid;
        grid.Start(start, 1500);
        EXPECT_EQ(grid.StartTime(), row.start);
        EXPECT_EQ(grid.Deadline(), row.start + 1500);
    }
}

TEST(TimerGridTest, AGridStartedAtAnEarlierEventStaysOnThatEventsBeat) {
    TTimerGrid grid;
    grid.Start(TTimerGrid::StartFor(997.75, 1000, 1500), 1500);
    EXPECT_FALSE(grid.Wake(2497.0));
    EXPECT_TRUE(grid.Wake(2497.75));
    EXPECT_EQ(grid.Deadline(), 3997.75);
    EXPECT_TRUE(grid.Wake(3997.75 + 4 * 1500 + 20)); // late by four intervals: one tick
    EXPECT_EQ(grid.Deadline(), 3997.75 + 5 * 1500);
}

TEST(TimerGridTest, NoIntervalNeverTicks) {
    TTimerGrid grid;
    grid.Start(0, 0);
    EXPECT_FALSE(grid.Wake(1e9));
}

} // namespace
