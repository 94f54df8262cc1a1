// Code page 950 conversion: the program's own texts, invalid bytes and unrepresentable characters.
#include "platform/sysutils/Cp950.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp950Test, ProgramTextsConvertBothWays) {
    const struct {
        std::string cp950;
        std::string utf8;
    } rows[] = {
        {"", ""},
        {"2\xA4\x51" "1", "2十1"},
        {"1\xA6\xCA", "1百"},
        {"\xA5\xBF\xBC\xC6", "正數"},
        {"\xB0\x5F\xA9\x6C\xBC\xC6\xA1\x47", "起始數："},
        {"\xA6\xDB\xB5\x4D\xBF\xE9\xA4\x4A\xAA\x6B", "自然輸入法"},
        {"Dorimbo", "Dorimbo"},
        {"\xA3\xE1", "€"}, // added to code page 950 by its maker; Big5 proper lacks it
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Cp950ToUtf8(row.cp950), row.utf8);
        EXPECT_EQ(Utf8ToCp950(row.utf8), row.cp950);
    }
}

TEST(Cp950Test, InvalidBytesGiveNothing) {
    EXPECT_EQ(Cp950ToUtf8("\xA4"), std::nullopt);         // a lead byte alone
    EXPECT_EQ(Cp950ToUtf8("1\xA4"), std::nullopt);        // a lead byte at the end
    EXPECT_EQ(Utf8ToCp950("\xE5\x8D"), std::nullopt);     // a cut UTF-8 sequence
    EXPECT_EQ(Utf8ToCp950("\xFF"), std::nullopt);
}

TEST(Cp950Test, CharactersOutsideTheCodePageAreRefusedNotReplaced) {
    for (const char* utf8 : {"😀", "1한", "ā", "ก"})
        EXPECT_EQ(Utf8ToCp950(utf8), std::nullopt) << utf8;
}

TEST(Cp950Test, EmbeddedNulIsKept) {
    std::string withNul("a\0b", 3);
    EXPECT_EQ(Cp950ToUtf8(withNul), withNul);
}

} // namespace
