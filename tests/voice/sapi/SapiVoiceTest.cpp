// SAPI 5 itself, in process, as the module searches it. Under wine the token category lists its
// one default voice, which has no Language attribute, for whatever is required; a voice cannot
// be set (SetVoice) and Speak is not implemented, so the module finds nothing there.
#include "voice/sapi/SapiVoice.h"
#include "voice/sapi/VoiceChoice.h" // kVoiceLanguages

#include "platform/Windows.h"

#include <objbase.h>

#include <gtest/gtest.h>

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
    // Whatever this system has, a voice for a language id no one uses is not among it, even where
    // the enumeration passes over required attributes (as wine's does).
    EXPECT_EQ(tokens->OpenFirst(L"Language=7FFF"), nullptr);
}

TEST_F(SapiVoiceTest, SearchesAreRepeatable) {
    // The module searches three times on every start of its thread: each search is a fresh
    // category and enumeration, leaving nothing behind that changes the next answer.
    auto tokens = MakeSapiVoiceTokens();
    for (const wchar_t* language : kVoiceLanguages) {
        const bool first = tokens->OpenFirst(language) != nullptr;
        EXPECT_EQ(tokens->OpenFirst(language) != nullptr, first);
    }
}

} // namespace
