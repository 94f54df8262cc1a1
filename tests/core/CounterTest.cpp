// TCounter: ticks and wrapping, the two Enter operations and their one-step pre-compensation.
#include "core/Counter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives a counter through its public fields and operations and compares the numbers it shows.
// Ticks advances the caller's counter and returns each result in order, so later checks go on from
// where it stopped. The rule behind the expected values is that a tick moves Number by Step in the
// current direction and then corrects it by 100 at most once, upward above 100 and downward below
// 0. The Enter operations set Number one step behind the wanted value, so that the next tick lands
// on it.
std::vector<int> Ticks(TCounter& c, int count) {
    std::vector<int> shown;
    for (int i = 0; i < count; ++i)
        shown.push_back(c.Tick());
    return shown;
}

TEST(CounterTest, StartsAtZeroStepOneCountingUp) {
    TCounter c;
    EXPECT_EQ(c.Number, 0);
    EXPECT_EQ(c.Step, 1);
    EXPECT_FALSE(c.Downward);
}

// A full cycle plus two ticks shows the wrap: 100 + 1 = 101 becomes 1, so 0 does not come back
// when counting up.
TEST(CounterTest, UpwardCycleIsOneToHundred) {
    TCounter c;
    std::vector<int> shown = Ticks(c, 102);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(shown[i], i + 1);
    EXPECT_EQ(shown[100], 1);
    EXPECT_EQ(shown[101], 2);
}

// The first tick already wraps, from 0 - 1 = -1 to 99, and 100 is not part of the downward cycle.
TEST(CounterTest, DownwardCycleIsNinetyNineToZero) {
    TCounter c;
    c.SetDownward(true);
    std::vector<int> shown = Ticks(c, 101);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(shown[i], 99 - i);
    EXPECT_EQ(shown[100], 99);
}

struct TickCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    int number;
    int step;
    bool downward;
    // Its length also sets how many ticks are run.
    std::vector<int> expected;
};

class CounterTickTable : public testing::TestWithParam<TickCase> {};

TEST_P(CounterTickTable, WrapsOnceBy100) {
    const TickCase& tc = GetParam();
    TCounter c;
    // Writing the fields directly goes round the clamping of the Enter operations, which lets a
    // case start anywhere.
    c.Number = tc.number;
    c.Step = tc.step;
    c.SetDownward(tc.downward);
    EXPECT_EQ(Ticks(c, static_cast<int>(tc.expected.size())), tc.expected);
}

// The limit is passed only beyond 100 or below 0: from 50, a step of 50 shows 100, and the next
// tick turns 150 into 50. With -250 counting down, -251 becomes -151, then -152 becomes -52, then
// -53 becomes 47.
INSTANTIATE_TEST_SUITE_P(
    Wrap, CounterTickTable,
    testing::Values(TickCase{"UpHundredThenOne", 99, 1, false, {100, 1, 2}},
                    TickCase{"DownZeroThenNinetyNine", 1, 1, true, {0, 99, 98}},
                    TickCase{"UpStepSevenFrom98", 98, 7, false, {5, 12}},
                    TickCase{"UpStepFiftyFromZero", 0, 50, false, {50, 100, 50, 100}},
                    TickCase{"DownStepFiftyFromZero", 0, 50, true, {50, 0, 50, 0}},
                    TickCase{"DownStepSevenFrom3", 3, 7, true, {96, 89}},
                    // An unclamped start far outside 0..100 is corrected by 100 per tick only.
                    TickCase{"UpFromFarAbove", 499, 1, false, {400, 301, 202, 103, 4, 5}},
                    TickCase{"DownFromFarBelow", -250, 1, true, {-151, -52, 47, 46}}),
    [](const testing::TestParamInfo<TickCase>& info) { return std::string(info.param.name); });

// SetDownward changes only the direction; Number and Step stay, so after 3 comes 2.
TEST(CounterTest, DirectionChangeContinuesFromTheNumberShown) {
    TCounter c;
    EXPECT_EQ(Ticks(c, 3), (std::vector<int>{1, 2, 3}));
    c.SetDownward(true);
    EXPECT_EQ(c.Number, 3);
    EXPECT_EQ(c.Step, 1);
    EXPECT_EQ(Ticks(c, 4), (std::vector<int>{2, 1, 0, 99}));
}

struct StepCase {
    const char* stepText;
    int expectedStep;
};

class CounterEnterStepTable : public testing::TestWithParam<StepCase> {};

// With "51" the step becomes 50 and Number 10 - 50 = -40, and the tick then shows the 10 of the
// start text.
TEST_P(CounterEnterStepTable, ClampsTheStepAndReturnsIt) {
    TCounter c;
    EXPECT_EQ(c.EnterStep(GetParam().stepText, "10"), GetParam().expectedStep);
    EXPECT_EQ(c.Step, GetParam().expectedStep);
    EXPECT_EQ(c.Number, 10 - GetParam().expectedStep);
    EXPECT_EQ(c.Tick(), 10);
}

// The step is held to 1..50, and text that is not a number counts as 1. "$32" is hexadecimal for
// 50. A leading space is accepted, a trailing one makes the text invalid.
INSTANTIATE_TEST_SUITE_P(Clamp, CounterEnterStepTable,
                         testing::Values(StepCase{"0", 1}, StepCase{"-5", 1}, StepCase{"abc", 1},
                                         StepCase{"", 1}, StepCase{"1", 1}, StepCase{"7", 7},
                                         StepCase{"50", 50}, StepCase{"51", 50},
                                         StepCase{"99", 50}, StepCase{"$32", 50},
                                         StepCase{" 3", 3}, StepCase{"3 ", 1}));

struct StartCase {
    const char* startText;
    int expectedStart;
};

class CounterEnterStartTable : public testing::TestWithParam<StartCase> {};

// Both directions start from a step of 3, so "100" gives Number 97 counting up and 103 counting
// down, and either way the tick shows 100.
TEST_P(CounterEnterStartTable, ClampsTheStartAndLandsOnIt) {
    for (bool downward : {false, true}) {
        TCounter c;
        c.Step = 3;
        c.SetDownward(downward);
        EXPECT_EQ(c.EnterStartNumber(GetParam().startText), GetParam().expectedStart);
        EXPECT_EQ(c.Step, 3);
        EXPECT_EQ(c.Number, GetParam().expectedStart + (downward ? 3 : -3));
        EXPECT_EQ(c.Tick(), GetParam().expectedStart) << "downward " << downward;
    }
}

// The start is held to 0..100 and invalid text gives 0; "$FF" is 255 and ends up as 100.
INSTANTIATE_TEST_SUITE_P(Clamp, CounterEnterStartTable,
                         testing::Values(StartCase{"150", 100}, StartCase{"-7", 0},
                                         StartCase{"abc", 0}, StartCase{"", 0},
                                         StartCase{"0", 0}, StartCase{"100", 100},
                                         StartCase{"42", 42}, StartCase{"$FF", 100},
                                         StartCase{"-", 0}));

// Number may stand outside 0..100 between an Enter and its tick. The tick brings it back to the
// edge itself, so no wrap by 100 takes place.
TEST(CounterTest, EnterAtTheEdgesPrecompensatesOutsideTheRange) {
    TCounter up;
    EXPECT_EQ(up.EnterStartNumber("0"), 0);
    EXPECT_EQ(up.Number, -1);
    EXPECT_EQ(up.Tick(), 0);

    TCounter down;
    down.SetDownward(true);
    EXPECT_EQ(down.EnterStartNumber("100"), 100);
    EXPECT_EQ(down.Number, 101);
    EXPECT_EQ(down.Tick(), 100);
}

// Number is 20 - 5, using the step that the earlier EnterStep stored.
TEST(CounterTest, EnterStartNumberUsesTheCurrentStepNotTheStepBox) {
    TCounter c;
    c.EnterStep("5", "0");
    c.EnterStartNumber("20");
    EXPECT_EQ(c.Number, 15);
    EXPECT_EQ(c.Tick(), 20);
}

TEST(CounterTest, EnterStepDownwardPrecompensatesUpward) {
    TCounter c;
    c.SetDownward(true);
    EXPECT_EQ(c.EnterStep("4", "30"), 4);
    EXPECT_EQ(c.Number, 34);
    EXPECT_EQ(Ticks(c, 3), (std::vector<int>{30, 26, 22}));
}

// The offset was made for the old direction and is not redone when the direction changes, so the
// tick moves away from the entered number instead of landing on it.
TEST(CounterTest, DirectionChangeAfterEnterLandsTwoStepsAway) {
    TCounter c;
    c.EnterStep("3", "50");   // counting up: Number 47
    c.SetDownward(true);
    EXPECT_EQ(c.Tick(), 44);  // 50 - 3 - 3

    TCounter low;
    low.EnterStep("3", "4");  // Number 1
    low.SetDownward(true);
    EXPECT_EQ(low.Tick(), 98); // 4 - 3 - 3 + 100

    TCounter back;
    back.SetDownward(true);
    back.EnterStartNumber("60"); // Number 61
    back.SetDownward(false);
    EXPECT_EQ(back.Tick(), 62);
}

// EnterStep takes the start text as it is, unlike EnterStartNumber. Each tick from 499 removes 100
// at most: 500 becomes 400, 401 becomes 301. Counting up from -51 has no correction at all, so 52
// ticks pass through every number from -50 to 1.
TEST(CounterTest, EnterStepReadsTheStartBoxUnclamped) {
    TCounter c;
    EXPECT_EQ(c.EnterStep("1", "500"), 1);
    EXPECT_EQ(c.Number, 499);
    EXPECT_EQ(Ticks(c, 7), (std::vector<int>{400, 301, 202, 103, 4, 5, 6}));

    TCounter negative;
    negative.EnterStep("1", "-50");
    EXPECT_EQ(negative.Number, -51);
    std::vector<int> shown = Ticks(negative, 52);
    for (int i = 0; i < 52; ++i)
        EXPECT_EQ(shown[i], -50 + i);
}

TEST(CounterTest, EnterNeitherStartsNorChangesDirection) {
    TCounter c;
    c.SetDownward(true);
    c.EnterStep("2", "10");
    c.EnterStartNumber("20");
    EXPECT_TRUE(c.Downward);
}

} // namespace
