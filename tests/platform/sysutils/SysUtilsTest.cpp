// IntToStr and StrToIntDef: the accepted forms, everything else, and an exhaustive cross-check
// of short strings against a deliberately simple reference.
#include "platform/sysutils/SysUtils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

// Among texts of up to three bytes the lowest accepted value is -99, so in the exhaustive tests a
// result of kDef can only mean a refusal.
constexpr std::int32_t kDef = -777; // a default no accepted short text produces

TEST(SysUtilsTest, IntToStr) {
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(7), "7");
    EXPECT_EQ(IntToStr(100), "100");
    EXPECT_EQ(IntToStr(-50), "-50");
    EXPECT_EQ(IntToStr(2147483647), "2147483647");
    // Written as a subtraction because 2147483648 does not fit in an int, and the minus sign would
    // only be applied after it.
    EXPECT_EQ(IntToStr(-2147483647 - 1), "-2147483648");
}

TEST(SysUtilsTest, StrToIntDefForms) {
    // Hexadecimal digits give a 32-bit pattern, so $80000000 is the lowest integer and $FFFFFFFF
    // is -1, while decimal text must lie within the signed range. Some literals are split, as in
    // "\0" "1", because the escape would otherwise take in the digit after it; the explicit length
    // of 2 keeps the NUL byte in the string.
    const struct {
        std::string text;
        std::int32_t expected;
    } rows[] = {
        // decimal
        {"0", 0}, {"42", 42}, {"007", 7}, {"+5", 5}, {"-5", -5}, {"-0", 0},
        {"   12", 12}, {" -3", -3}, {" +3", 3},
        {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
        {"+2147483647", 2147483647}, {"00000000002147483647", 2147483647},
        // hexadecimal
        {"$1A", 26}, {"x1a", 26}, {"X1A", 26}, {"0x1f", 31}, {"0XfF", 255}, {"  $10", 16},
        {"$0", 0}, {"$7FFFFFFF", 2147483647}, {"$80000000", -2147483647 - 1},
        {"$FFFFFFFF", -1}, {"0x000000000FFFFFFFF", -1},
        // not numbers
        {"", kDef}, {" ", kDef}, {"   ", kDef}, {"+", kDef}, {"-", kDef}, {" -", kDef},
        {"$", kDef}, {"x", kDef}, {"0x", kDef}, {"X", kDef}, {" 0X", kDef},
        {"1 ", kDef}, {"12a", kDef}, {"1.5", kDef}, {"1e3", kDef}, {"--1", kDef}, {"+-1", kDef},
        {"- 1", kDef}, {"-$1", kDef}, {"+0x1", kDef}, {"$-1", kDef}, {"$ 1", kDef},
        {"$g", kDef}, {"0x1g", kDef}, {"00x1", kDef}, {"$$1", kDef}, {"\t1", kDef},
        {"2147483648", kDef}, {"-2147483649", kDef}, {"99999999999999999999", kDef},
        {"$100000000", kDef}, {"0x123456789", kDef},
        {std::string("1\0", 2), kDef}, {std::string("\0" "1", 2), kDef},
        {"\xA4\x51", kDef}, {"1\xA4", kDef}, {"\xA1\x40" "1", kDef},
    };
    for (const auto& row : rows)
        EXPECT_EQ(StrToIntDef(row.text, kDef), row.expected) << "text \"" << row.text << '"';
}

TEST(SysUtilsTest, StrToIntDefReadsOnlyTheViewItIsGiven) {
    const char buffer[] = "12345";
    // More digits follow the view in the buffer, so code that read on to the terminating NUL would
    // return 12345 here.
    EXPECT_EQ(StrToIntDef(std::string_view(buffer, 2), kDef), 12);
    EXPECT_EQ(StrToIntDef(std::string_view(buffer, 0), kDef), kDef);
}

// The reference: match the two forms with regular expressions, then let the standard library
// convert the digits with its own range checks.
std::int32_t ReferenceStrToIntDef(const std::string& text, std::int32_t fallback) {
    // Only spaces may come first, not tabs, and only the decimal form takes a sign.
    static const std::regex decimal("^ *([+-]?)([0-9]+)$");
    static const std::regex hex("^ *(\\$|x|X|0x|0X)([0-9a-fA-F]+)$");
    std::smatch m;
    try {
        // The order of the two matches does not matter: the hexadecimal form needs a prefix that
        // the decimal form cannot contain.
        if (std::regex_match(text, m, hex)) {
            unsigned long long v = std::stoull(m[2].str(), nullptr, 16);
            // Leading zeros are harmless because the value is tested and not the digit count:
            // 0x000000000FFFFFFFF passes and gives -1, $100000000 does not.
            if (v > 0xFFFFFFFFull)
                return fallback;
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
        }
        if (std::regex_match(text, m, decimal)) {
            // The sign is joined on before converting, so -2147483648 is tested as a negative
            // number and fits. The explicit base 10 keeps 007 from being read as octal.
            long long v = std::stoll(m[1].str() + m[2].str(), nullptr, 10);
            if (v < INT32_MIN || v > INT32_MAX)
                return fallback;
            return static_cast<std::int32_t>(v);
        }
    } catch (const std::out_of_range&) {
    }
    // Reached by text that matches neither form, and by digits too long even for 64 bits, such as
    // 99999999999999999999, for which the library throws out_of_range.
    return fallback;
}

// Visits the empty string, then all strings of length 1, 2 and so on, each built by adding one
// character to a string of the level before. A whole level is held in memory, and its size is the
// alphabet's size to the power of the length.
void ForAllStrings(const std::vector<char>& alphabet, std::size_t maxLength,
                   const std::function<void(const std::string&)>& visit) {
    std::vector<std::string> level{""};
    visit("");
    for (std::size_t len = 1; len <= maxLength; ++len) {
        std::vector<std::string> next;
        for (const std::string& s : level)
            for (char c : alphabet)
                next.push_back(s + c);
        for (const std::string& s : next)
            visit(s);
        level = std::move(next);
    }
}

// The range limits need more digits than the exhaustive tests below reach, so they are compared
// here.
TEST(SysUtilsTest, ReferenceAgreesOnLongValues) {
    for (const char* text : {"2147483647", "2147483648", "-2147483648", "-2147483649",
                             "$FFFFFFFF", "$100000000", "0x80000000", " 0009"})
        EXPECT_EQ(StrToIntDef(text, kDef), ReferenceStrToIntDef(text, kDef)) << text;
}

TEST(SysUtilsTest, ExhaustiveOverEveryClassUpToThreeBytes) {
    // Besides digits, signs and prefixes this holds g, the first letter that is no hexadecimal
    // digit, a byte above 127 and NUL.
    const std::vector<char> alphabet{' ', '+', '-', '$', 'x', 'X', '0', '7',
                                     '9', 'a', 'f', 'g', 'A', 'F', '\xA4', '\0'};
    int accepted = 0, checked = 0;
    ForAllStrings(alphabet, 3, [&](const std::string& s) {
        std::int32_t expected = ReferenceStrToIntDef(s, kDef);
        // A failed ASSERT leaves only this lambda, not the test: the enumeration goes on, but the
        // string is not counted, so the total below is wrong too.
        ASSERT_EQ(StrToIntDef(s, kDef), expected) << "bytes of length " << s.size();
        accepted += expected != kDef;
        ++checked;
    });
    EXPECT_EQ(checked, 1 + 16 + 256 + 4096);
    EXPECT_GT(accepted, 100); // the alphabet does reach the accepted forms
}

TEST(SysUtilsTest, ExhaustiveOverAllBytesUpToTwoBytes) {
    std::vector<char> alphabet;
    // The counter is an int because a char could never reach 256 and end the loop.
    for (int b = 0; b < 256; ++b)
        alphabet.push_back(static_cast<char>(b));
    int checked = 0;
    ForAllStrings(alphabet, 2, [&](const std::string& s) {
        ASSERT_EQ(StrToIntDef(s, kDef), ReferenceStrToIntDef(s, kDef))
            << "bytes " << (s.empty() ? -1 : static_cast<unsigned char>(s[0])) << ' '
            << (s.size() < 2 ? -1 : static_cast<unsigned char>(s[1]));
        ++checked;
    });
    // One empty string, 256 single bytes and 256 * 256 pairs; a smaller total means strings were
    // skipped or failed.
    EXPECT_EQ(checked, 1 + 256 + 65536);
}

} // namespace
