// Which installed voice the module speaks with: the Mandarin of Taiwan, then of the PRC or
// Singapore, then the Cantonese of Hong Kong or Macao, and none of another language; within a
// rank the system's default voice first.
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
    const wchar_t* tokens; // each token's Language attribute, comma-separated; '*' the default
    int chosen;            // the index of the token chosen, or -1 for silence
    const wchar_t* broken = L""; // the indices, as digits, of tokens that do not open
};

class VoiceChoiceTest : public ::testing::TestWithParam<TChoiceCase> {};

TEST_P(VoiceChoiceTest, ChoosesByLanguage) {
    const auto& row = GetParam();
    const std::wstring broken = row.broken;
    TFakeVoiceTokens tokens(ParseTokenLanguages(row.tokens),
                            [&](std::size_t index) -> std::unique_ptr<TVoice> {
                                if (broken.find(static_cast<wchar_t>(L'0' + index)) != broken.npos)
                                    return nullptr;
                                return std::make_unique<TTokenVoice>(index);
                            });
    const auto voice = ChooseVoice(tokens);
    if (row.chosen < 0) {
        EXPECT_EQ(voice, nullptr);
        // Only the Chinese voices were tried.
        for (std::size_t index : tokens.Opened())
            EXPECT_NE(broken.find(static_cast<wchar_t>(L'0' + index)), broken.npos) << index;
    } else {
        ASSERT_NE(voice, nullptr);
        EXPECT_EQ(static_cast<TTokenVoice&>(*voice).index, static_cast<std::size_t>(row.chosen));
        EXPECT_EQ(tokens.Opened().back(), static_cast<std::size_t>(row.chosen));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, VoiceChoiceTest,
    ::testing::Values(TChoiceCase{L"404", 0},                  // Taiwan
                      TChoiceCase{L"409,804,C04,404", 3},      // Taiwan before all others
                      TChoiceCase{L"*804,1004,C04,404", 3},    // even over the default
                      TChoiceCase{L"409,C04,804", 2},          // then the PRC, before Cantonese
                      TChoiceCase{L"1404,c04,1004", 2},        // or Singapore
                      TChoiceCase{L"409,c04", 1},              // then Hong Kong
                      TChoiceCase{L"409,1404", 1},             // or Macao
                      TChoiceCase{L"804,804", 0},              // the first of a rank
                      TChoiceCase{L"804,1004,*804", 2},        // but the default within it
                      TChoiceCase{L"1004,*804", 1},            // of either language
                      TChoiceCase{L"C04,*1404,804", 2},        // a default ranks by language
                      TChoiceCase{L"409;404", 0},              // one of a token's languages
                      TChoiceCase{L"*404,404", 1, L"0"},       // one that does not open is passed
                      TChoiceCase{L"404,804", 1, L"0"},        // over, for the next rank too
                      TChoiceCase{L"*409,411,809", -1},        // no Chinese voice: silence
                      TChoiceCase{L"404,804,C04", -1, L"012"}, // none that opens: silence
                      TChoiceCase{L"4040,40,8040", -1},        // near misses are other languages
                      TChoiceCase{L"", -1}));                  // no voice at all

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
