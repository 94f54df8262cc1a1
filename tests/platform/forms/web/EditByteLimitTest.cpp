// The web edit boxes' limit: code page 950 bytes, what is typed or pasted cut before the first
// character that does not fit or has no code page 950 form.
#include "platform/forms/web/EditByteLimit.h"

#include <gtest/gtest.h>

namespace {

TEST(EditByteLimitTest, FitsTypedTextToTheLimitInCodePageBytes) {
    const struct {
        const char* kept;
        const char* typed;
        std::size_t limit;
        const char* fitting;
    } rows[] = {
        {"", "42", 3, "42"},       {"1", "234", 3, "23"},
        {"12", "數", 3, ""},                                  // two bytes where one is left
        {"1", "數字", 3, "數"},                               // one two-byte character fits
        {"", "1數2", 3, "1數"},    {"", "😀1", 3, ""},         // no code page 950 form: stops there
        {"", "1ā2", 3, "1"},       {"", "€", 3, "€"},         // the code page's own euro sign
        {"123", "4", 3, ""},       {"", "12345", 0, "12345"}, // no limit
        {"\xE5\x8D", "1", 3, ""},  // a box holding text that is not UTF-8 counts it at its widest
        {"", "1\xE5\x8D", 3, "1"}, // cut UTF-8 in what is typed
    };
    for (const auto& row : rows)
        EXPECT_EQ(FitToByteLimit(row.kept, row.typed, row.limit), row.fitting)
            << row.kept << " + " << row.typed;
}

TEST(EditByteLimitTest, TenKilobytesPastedKeepOnlyWhatFits) {
    std::string pasted;
    while (pasted.size() < 10240)
        pasted += "9數";
    EXPECT_EQ(FitToByteLimit("", pasted, 3), "9數");
}

TEST(EditByteLimitTest, WholeTextsWithinTheLimit) {
    EXPECT_EQ(WithinByteLimit("42", 3), "42");
    EXPECT_EQ(WithinByteLimit("1數", 3), "1\xBC\xC6");
    EXPECT_EQ(WithinByteLimit("數字", 3), std::nullopt);
    EXPECT_EQ(WithinByteLimit("😀", 0), std::nullopt);
    EXPECT_EQ(WithinByteLimit("", 3), "");
}

} // namespace
