// NumberReading: the reading text, compared byte for byte in code page 950.
#include "core/NumberReading.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Pins the reading by range: single digits and negative numbers are plain decimals, 10 to 99 are
// built around the character for ten, and from 100 on only the count of hundreds is read. Expected
// texts are joined from these two strings and ASCII digits.
const std::string ten = "\xA4\x51";     // 十
const std::string hundred = "\xA6\xCA"; // 百

TEST(NumberReadingTest, ConstantsAreTheBig5Characters) {
    EXPECT_EQ(std::string(kTen), ten);
    EXPECT_EQ(std::string(kHundred), hundred);
}

TEST(NumberReadingTest, ExamplesByteForByte) {
    // Above 99 the remainder is dropped, so 100, 150 and 199 read alike. The rows also cover both
    // ends of int.
    const struct {
        int n;
        std::string text;
    } rows[] = {
        {0, "0"},
        {7, "7"},
        {9, "9"},
        {10, ten},
        {11, ten + "1"},
        {19, ten + "9"},
        {20, "2" + ten},
        {21, "2" + ten + "1"},
        {55, "5" + ten + "5"},
        {90, "9" + ten},
        {99, "9" + ten + "9"},
        {100, "1" + hundred},
        {150, "1" + hundred},
        {199, "1" + hundred},
        {250, "2" + hundred},
        {403, "4" + hundred},
        {2147483647, "21474836" + hundred},
        {-1, "-1"},
        {-3, "-3"},
        {-50, "-50"},
        {-2147483647 - 1, "-2147483648"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(NumberReading(row.n), row.text) << "n = " << row.n;
}

// 11 to 19 start with the character itself, and 20 to 90 end with it.
TEST(NumberReadingTest, TensHaveNoLeadingOneAndRoundTensNoTrailingDigit) {
    for (int n = 11; n <= 19; ++n)
        EXPECT_EQ(NumberReading(n), ten + std::to_string(n - 10));
    for (int tens = 2; tens <= 9; ++tens)
        EXPECT_EQ(NumberReading(tens * 10), std::to_string(tens) + ten);
}

TEST(NumberReadingTest, EveryShownNumberHasAReading) {
    for (int n = 0; n <= 100; ++n) {
        std::string text = NumberReading(n);
        EXPECT_FALSE(text.empty());
        EXPECT_LE(text.size(), 4u) << n; // at most a digit, a character and a digit
    }
}

} // namespace
