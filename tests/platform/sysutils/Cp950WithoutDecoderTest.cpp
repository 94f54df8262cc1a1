// Code page 950 in the web build where the engine has no TextDecoder (removed before the start):
// the program's own texts still convert (ProgramTextsCp950Test, linked in), the code page's
// symbols too, and any other hanzi is refused both ways, never read or written as another.
#include "platform/sysutils/Cp950.h"

#include <emscripten/emscripten.h>
#include <gtest/gtest.h>

namespace {

TEST(Cp950WithoutDecoderTest, TheEngineHasNoTextDecoder) {
    EXPECT_TRUE(EM_ASM_INT({ return typeof TextDecoder == 'undefined'; }));
}

TEST(Cp950WithoutDecoderTest, SymbolsStillConvertBothWays) {
    const struct {
        std::string cp950;
        std::string utf8;
    } rows[] = {
        {"\xA2\xB0", "１"}, // full-width digit
        {"\xA1\x47", "："},
        {"\xA3\xE1", "€"},
        {"\xC6\xA1", "ヾ"}, // beyond standard Big5's hanzi
        {"\xF9\xF9", "═"},  // read, but written with its other code
    };
    for (const auto& row : rows)
        EXPECT_EQ(Cp950ToUtf8(row.cp950), row.utf8) << row.utf8;
    EXPECT_EQ(Utf8ToCp950("１：€ヾ"), "\xA2\xB0\xA1\x47\xA3\xE1\xC6\xA1");
    EXPECT_EQ(Utf8ToCp950("═"), "\xA2\xA4");
}

TEST(Cp950WithoutDecoderTest, OtherHanziAreRefusedBothWays) {
    for (const char* utf8 : {"貓", "龜", "1貓", "十貓"})
        EXPECT_EQ(Utf8ToCp950(utf8), std::nullopt) << utf8;
    for (const char* cp950 : {"\xBF\xDF", "\xC0\x74", "\xA4\x51\xBF\xDF", "\xF9\xD5"})
        EXPECT_EQ(Cp950ToUtf8(cp950), std::nullopt);
}

} // namespace
