// Which installed voice the module speaks with: Chinese (Taiwan), then (Hong Kong), then (PRC),
// and none of another language.
#include "voice/sapi/VoiceChoice.h"

#include "tests/voice/sapi/FakeVoiceTokens.h"

#include <gtest/gtest.h>

namespace {

class TTokenVoice final : public TVoice {
public:
    explicit TTokenVoice(std::size_t index) : index(index) {}
    long Speak(const wchar_t*, unsigned long) override { return 0; }
    std::size_t index;
};

struct TChoiceCase {
    const wchar_t* tokens; // each token's Language attribute, comma-separated
    int chosen;            // the index of the token chosen, or -1 for silence
};

class VoiceChoiceTest : public ::testing::TestWithParam<TChoiceCase> {};

TEST_P(VoiceChoiceTest, ChoosesByLanguage) {
    const auto& row = GetParam();
    TFakeVoiceTokens tokens(ParseTokenLanguages(row.tokens),
                            [](std::size_t index) { return std::make_unique<TTokenVoice>(index); });
    const auto voice = ChooseVoice(tokens);
    if (row.chosen < 0) {
        EXPECT_EQ(voice, nullptr);
        EXPECT_EQ(tokens.Searches(),
                  (std::vector<std::wstring>{L"Language=404", L"Language=C04", L"Language=804"}));
    } else {
        ASSERT_NE(voice, nullptr);
        EXPECT_EQ(static_cast<TTokenVoice&>(*voice).index, static_cast<std::size_t>(row.chosen));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, VoiceChoiceTest,
    ::testing::Values(TChoiceCase{L"404", 0},             // Taiwan
                      TChoiceCase{L"409,804,C04,404", 3}, // Taiwan before all others
                      TChoiceCase{L"409,804,c04", 2},     // then Hong Kong
                      TChoiceCase{L"409,804", 1},         // then the PRC
                      TChoiceCase{L"804,804", 0},         // the first of a language
                      TChoiceCase{L"409;404", 0},         // one of a token's languages
                      TChoiceCase{L"409,411,809", -1},    // no Chinese voice: silence
                      TChoiceCase{L"4040,40", -1},        // near misses are other languages
                      TChoiceCase{L"", -1}));             // no voice at all

} // namespace

namespace {

struct TLanguageCase {
    const wchar_t* tokenLanguages;
    const wchar_t* required;
    bool meets;
};

class MeetsLanguageTest : public ::testing::TestWithParam<TLanguageCase> {};

TEST_P(MeetsLanguageTest, ComparesLanguageIds) {
    const auto& row = GetParam();
    EXPECT_EQ(MeetsLanguage(row.tokenLanguages, row.required), row.meets)
        << "token " << testing::PrintToString(std::wstring(row.tokenLanguages));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, MeetsLanguageTest,
    ::testing::Values(TLanguageCase{L"404", L"Language=404", true},
                      TLanguageCase{L"0404", L"Language=404", true},
                      TLanguageCase{L"c04", L"Language=C04", true},
                      TLanguageCase{L"409;804", L"Language=804", true},
                      TLanguageCase{L"409", L"Language=404", false},
                      TLanguageCase{L"", L"Language=404", false}, // no Language attribute
                      TLanguageCase{L"4040", L"Language=404", false},
                      TLanguageCase{L"404x", L"Language=404", false}, // not a language id
                      TLanguageCase{L";", L"Language=0", false},
                      TLanguageCase{L"409", L"", true})); // no language required

} // namespace
