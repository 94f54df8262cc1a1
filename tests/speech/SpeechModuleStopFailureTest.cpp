// TSpeechModule with a real module whose stop entry throws an exception of its own type: the
// exception reaches the caller, the library is released all the same, and nothing calls into
// the module afterwards (a destructor calling it again would end the program).
#include "speech/SpeechModule.h"

#include "tests/fixtures/TempFolder.h"
#include "tests/fixtures/VoiceLog.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

using TLog = std::vector<TVoiceLogEntry>;

class SpeechModuleStopFailureTest : public testing::Test {
protected:
    SpeechModuleStopFailureTest() : installed_(UseDriveC(drive_.Path()) / "going32") {
        fs::create_directories(installed_);
        fs::copy_file(LINTUVO_THROWING_STOP_VOICE_MODULE, installed_ / "govcapi.dll");
        module_.emplace();
        module_->Load();
    }

    TLog Log() const { return ReadVoiceLog(installed_ / "govcapi.log"); }

    TTempFolder drive_;
    fs::path installed_;
    std::optional<TSpeechModule> module_;
};

TEST_F(SpeechModuleStopFailureTest, UnloadReleasesTheLibraryAndPassesTheFailureOn) {
    ASSERT_TRUE(module_->IsLoaded());
    try {
        module_->Unload();
        FAIL() << "the stop entry's exception did not reach the caller";
    } catch (const std::exception& e) {
        // Read after the library is gone: the message must not live in the module.
        EXPECT_STREQ(e.what(), LINTUVO_STOP_FAILURE);
    }
    EXPECT_FALSE(module_->IsLoaded());
    const TLog released{{"load", {}}, StopSpeechEntry(), {"unload", {}}};
    EXPECT_EQ(Log(), released);

    // Nothing reaches the released module: not a second Unload, nor the destructor.
    module_->Speak("1");
    module_->Stop();
    module_->Unload();
    module_.reset();
    EXPECT_EQ(Log(), released);
}

TEST_F(SpeechModuleStopFailureTest, SpeakAndStopPassTheFailureOnAndKeepTheModule) {
    EXPECT_THROW(module_->Speak("1"), std::exception);
    EXPECT_THROW(module_->Stop(), std::exception);
    EXPECT_TRUE(module_->IsLoaded());
    EXPECT_EQ(Log(), (TLog{{"load", {}}, StopSpeechEntry(), StopSpeechEntry()}));
}

TEST_F(SpeechModuleStopFailureTest, DestroyingALoadedModuleStopsAndReleasesItWithoutThrowing) {
    EXPECT_NO_THROW(module_.reset());
    EXPECT_EQ(Log(), (TLog{{"load", {}}, StopSpeechEntry(), {"unload", {}}}));
}

} // namespace
