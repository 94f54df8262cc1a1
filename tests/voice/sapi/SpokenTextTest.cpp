// What the SAPI voice is given for the program's texts: UTF-16, with readings in Chinese numerals.
#include "voice/sapi/SpokenText.h"

#include "core/NumberReading.h"
#include "ui/Form1.h"

#include <gtest/gtest.h>

namespace {

// One row pairs a counter number with the exact text expected for the voice.
struct TReadingCase {
    int number;
    const wchar_t* spoken;
};

class SpokenReadingTest : public ::testing::TestWithParam<TReadingCase> {};

// SpokenText returns an optional, so a reading that fails to convert compares unequal to the
// string and fails its row.
TEST_P(SpokenReadingTest, DigitsBecomeChineseNumerals) {
    const auto& row = GetParam();
    EXPECT_EQ(SpokenText(NumberReading(row.number).c_str()), std::wstring(row.spoken));
}

// From 100 up only the hundreds are spoken: 199 gives the same text as 100, and 403 loses its 3.
// Two hundreds take 兩, while 2 within the tens stays 二, as in 20 and 42.
INSTANTIATE_TEST_SUITE_P(
    Readings, SpokenReadingTest,
    ::testing::Values(TReadingCase{0, L"零"}, TReadingCase{1, L"一"}, TReadingCase{7, L"七"},
                      TReadingCase{10, L"十"}, TReadingCase{11, L"十一"}, TReadingCase{19, L"十九"},
                      TReadingCase{20, L"二十"}, TReadingCase{21, L"二十一"},
                      TReadingCase{42, L"四十二"}, TReadingCase{90, L"九十"},
                      TReadingCase{99, L"九十九"},
                      // yì bǎi: the voice's tone rule for 一 needs the character.
                      TReadingCase{100, L"一百"}, TReadingCase{199, L"一百"},
                      TReadingCase{250, L"兩百"}, TReadingCase{403, L"四百"}));

TEST(SpokenTextTest, EveryCountedNumberIsAllChineseCharacters) {
    for (int n = 0; n <= 100; ++n) {
        const auto spoken = SpokenText(NumberReading(n).c_str());
        // Ends the test at the first number without a text, before the loop below dereferences the
        // optional.
        ASSERT_TRUE(spoken) << n;
        // ASCII digits lie far below 0x3000, so a single digit left unconverted fails here.
        for (wchar_t c : *spoken)
            EXPECT_GE(c, 0x3000) << n;
    }
}

TEST(SpokenTextTest, OtherTextsAreOnlyConverted) {
    EXPECT_EQ(SpokenText(kWelcome), std::wstring(L"歡迎使用『Vorkasi』提供的『Seframi』數字教學"));
    // Not readings of the counter: a sign, several digits side by side.
    EXPECT_EQ(SpokenText("-3"), std::wstring(L"-3"));
    EXPECT_EQ(SpokenText("-50"), std::wstring(L"-50"));
    // The two bytes are 百 in code page 950. With two digits before it the text is no reading, so
    // 12 stays as digits.
    EXPECT_EQ(SpokenText("12\xA6\xCA"), std::wstring(L"12百"));
    EXPECT_EQ(SpokenText("abc 1"), std::wstring(L"abc 1"));
}

TEST(SpokenTextTest, NothingToSayForTextThatDoesNotConvert) {
    EXPECT_EQ(SpokenText(nullptr), std::nullopt);
    EXPECT_EQ(SpokenText(""), std::nullopt);
    EXPECT_EQ(SpokenText("\xA4"), std::nullopt) << "a lead byte without its trail byte";
    // A valid start does not save the text: the 2 is not spoken alone when the byte after it is
    // broken.
    EXPECT_EQ(SpokenText("2\xA4"), std::nullopt);
    EXPECT_EQ(SpokenText("\xA4\x51\xFF"), std::nullopt) << "a byte that no character starts with";
}

} // namespace
