// SAPI 5 itself, in process, as the module lists it. Under wine the token category lists its
// one default voice, which has no Language attribute; a voice cannot be set (SetVoice) and Speak
// is not implemented, so the module finds nothing there.
#include "voice/sapi/SapiVoice.h"
#include "voice/sapi/VoiceChoice.h" // kVoiceLanguages

#include "platform/Windows.h"

#include <objbase.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

class SapiVoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    }
    void TearDown() override { ::CoUninitialize(); }
};

TEST_F(SapiVoiceTest, AVoiceOfAnotherLanguageIsNeverChosen) {
    auto tokens = MakeSapiVoiceTokens();
    const auto listed = tokens->List();
    // Whatever this system has, a voice for a language id no one uses is not among it.
    for (const auto& token : listed)
        EXPECT_FALSE(MeetsLanguage(token.languages, L"Language=7FFF"));
    // Without a Chinese voice (wine's one voice says no language), none is chosen, the
    // system's default voice neither.
    bool chinese = false;
    for (const auto& token : listed) {
        for (const auto& rank : kVoiceLanguages) {
            for (const wchar_t* language : rank)
                chinese = chinese || (language && MeetsLanguage(token.languages, language));
        }
    }
    if (!chinese) {
        EXPECT_EQ(ChooseVoice(*tokens), nullptr);
    }
    EXPECT_LE(std::count_if(listed.begin(), listed.end(),
                            [](const TVoiceToken& token) { return token.systemDefault; }),
              1);
}

TEST_F(SapiVoiceTest, ListingIsRepeatable) {
    // The module lists the voices on every start of its thread: each listing is a fresh category
    // and enumeration, leaving nothing behind that changes the next answer.
    auto tokens = MakeSapiVoiceTokens();
    const auto first = tokens->List();
    std::vector<bool> opened;
    for (std::size_t i = 0; i < first.size(); ++i)
        opened.push_back(tokens->Open(i) != nullptr);
    const auto second = tokens->List();
    ASSERT_EQ(second.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(second[i].languages, first[i].languages);
        EXPECT_EQ(second[i].systemDefault, first[i].systemDefault);
        EXPECT_EQ(tokens->Open(i) != nullptr, opened[i]);
    }
    EXPECT_EQ(tokens->Open(first.size()), nullptr);
}

} // namespace
