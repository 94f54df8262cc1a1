// The time of the input event being dispatched, as the backends record it, and a wrapping 32-bit
// millisecond stamp (X server time, GetTickCount) put on a timer's clock.
#include "platform/forms/InputEventTime.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(InputEventScopeTest, ScopesNestAndRestoreWhatWasBefore) {
    EXPECT_FALSE(TInputEventScope::Current()) << "outside any dispatch";
    {
        TInputEventScope click(100.5);
        EXPECT_EQ(TInputEventScope::Current(), 100.5);
        {
            TInputEventScope tick(std::nullopt); // a timer's tick inside the click's handler
            EXPECT_FALSE(TInputEventScope::Current());
            TInputEventScope key(200);
            EXPECT_EQ(TInputEventScope::Current(), 200);
        }
        EXPECT_EQ(TInputEventScope::Current(), 100.5);
    }
    EXPECT_FALSE(TInputEventScope::Current());
}

TEST(StampTimeTest, AStampIsItsAgeBeforeNowAcrossTheCountersWrap) {
    const struct {
        std::uint32_t stamp, counterNow;
        double now, time;
    } rows[] = {
        {1000, 1000, 1000, 1000},                           // the same clock, this very moment
        {998, 1000, 1000, 998},                             // two milliseconds ago
        {998, 1000, 5'000'000'000.0, 4'999'999'998.0},      // the clock past one wrap
        {0xFFFF'FFFE, 1, 4'294'967'297.0, 4'294'967'294.0}, // the counter wrapped since
        {500, 1000, 20.25, -479.75},                // another clock's scale, with a fraction
        {1001, 1000, 1000, 1000 - 4'294'967'295.0}, // "ahead": taken as nearly a wrap ago
    };
    for (const auto& row : rows)
        EXPECT_EQ(StampTime(row.stamp, row.counterNow, row.now), row.time) << row.stamp;
}

} // namespace
