// The text handed to the synthesiser: 一 before 百 is written with the fourth tone, and nothing
// else changes.
#include "voice/SpokenText.h"

#include <gtest/gtest.h>

namespace {

TEST(SpokenTextTest, OneBeforeHundredTakesTheFourthTone) {
    const struct {
        const char* text;
        const char* spoken;
    } rows[] = {
        {"1百", "yi4百"},
        {"一百", "yi4百"},
        {"-1百", "-yi4百"},
        {"11百", "11百"}, // 十一百: the 1 before 百 follows shí, not a number of its own
        {"21百", "21百"},
        {"2百", "2百"},
        {"1", "1"},
        {"十1", "十1"},
        {"2十1", "2十1"},
        {"1十", "1十"},
        {"1 百", "1 百"},
        {"百1", "百1"},
        {"1百1百", "yi4百yi4百"},
        {"", ""},
        {"歡迎使用『Vorkasi』提供的『Seframi』數字教學",
         "歡迎使用『Vorkasi』提供的『Seframi』數字教學"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(SpokenText(row.text), row.spoken) << row.text;
}

} // namespace
