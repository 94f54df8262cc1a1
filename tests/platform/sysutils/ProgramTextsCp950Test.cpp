// Every text the program shows or speaks converts between code page 950 and UTF-8 and back to
// the same bytes: the form description's strings, the numbers' readings, the welcome and the
// input method's name. This is what a backend's edge conversion must get right.
#include "core/NumberReading.h"
#include "platform/sysutils/Cp950.h"
#include "ui/Form1.h"

#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>

namespace {

void ExpectRoundTrip(const std::string& cp950) {
    auto utf8 = Cp950ToUtf8(cp950);
    ASSERT_TRUE(utf8) << cp950;
    EXPECT_EQ(Utf8ToCp950(*utf8), cp950) << *utf8;
}

TEST(ProgramTextsCp950Test, TheFormDescriptionsStrings) {
    std::ifstream file(LINTUVO_FORM1_DFM);
    ASSERT_TRUE(file) << LINTUVO_FORM1_DFM;
    std::stringstream text;
    text << file.rdbuf();
    const std::string description = text.str();
    const std::regex quoted("'([^']*)'");
    int strings = 0;
    for (auto it = std::sregex_iterator(description.begin(), description.end(), quoted);
         it != std::sregex_iterator(); ++it, ++strings) {
        std::string utf8 = (*it)[1];
        auto cp950 = Utf8ToCp950(utf8);
        ASSERT_TRUE(cp950) << utf8;
        EXPECT_EQ(Cp950ToUtf8(*cp950), utf8);
    }
    EXPECT_GE(strings, 10);
    EXPECT_EQ(Utf8ToCp950("正數暫停倒數"), "\xA5\xBF\xBC\xC6\xBC\xC8\xB0\xB1\xAD\xCB\xBC\xC6");
    EXPECT_EQ(Utf8ToCp950("新細明體"), "\xB7\x73\xB2\xD3\xA9\xFA\xC5\xE9");
    EXPECT_EQ(Utf8ToCp950("標楷體"), "\xBC\xD0\xB7\xA2\xC5\xE9");
}

TEST(ProgramTextsCp950Test, EveryNumbersReadingTheWelcomeAndTheInputMethod) {
    for (int n = 0; n <= 100; ++n)
        ExpectRoundTrip(NumberReading(n));
    ExpectRoundTrip(kWelcome);
    ExpectRoundTrip(kImeName);
    EXPECT_EQ(Cp950ToUtf8(kWelcome), "歡迎使用『Vorkasi』提供的『Seframi』數字教學");
    EXPECT_EQ(Cp950ToUtf8(NumberReading(21)), "2十1");
    EXPECT_EQ(Cp950ToUtf8(NumberReading(100)), "1百");
}

} // namespace
