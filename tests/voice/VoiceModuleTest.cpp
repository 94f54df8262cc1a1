// The built voice module loaded as the program loads it: its entries return at once with sound
// and without, and it unloads cleanly while idle and while speaking.
#include "speech/SpeechModule.h"

#include "core/NumberReading.h"
#include "platform/library/posix/DriveC.h"
#include "platform/sysutils/Cp950.h"

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;
using std::chrono::steady_clock;

namespace {

const std::string kWelcome = Utf8ToCp950("歡迎使用『Vorkasi』提供的『Seframi』數字教學").value();

template <class TAction> steady_clock::duration TimeOf(TAction action) {
    const auto start = steady_clock::now();
    action();
    return steady_clock::now() - start;
}

// This test runs with an ALSA configuration that has no device.
TEST(VoiceModuleTest, WithoutSoundBothEntriesReturnPromptly) {
    SetDriveCFolder(LINTUVO_VOICE_DRIVE_C);
    TSpeechModule module;
    module.Load();
    ASSERT_TRUE(module.IsLoaded());
    EXPECT_LT(TimeOf([&] { module.Speak(kWelcome); }), 250ms);
    for (int n = 0; n <= 100; ++n) {
        EXPECT_LT(TimeOf([&] { module.Speak(NumberReading(n)); }), 50ms) << n;
        EXPECT_LT(TimeOf([&] { module.Stop(); }), 50ms) << n;
    }
    EXPECT_LT(TimeOf([&] { module.Unload(); }), 250ms);
}

TEST(VoiceModuleTest, ItUnloadsCleanlyWhileSpeakingAndWhileIdle) {
    SetDriveCFolder(LINTUVO_PACED_VOICE_DRIVE_C);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        TSpeechModule module;
        module.Load();
        ASSERT_TRUE(module.IsLoaded());
        module.Speak(kWelcome);
        std::this_thread::sleep_for(100ms);
        EXPECT_LT(TimeOf([&] { module.Speak(NumberReading(21)); }), 50ms);
        std::this_thread::sleep_for(100ms);
        // Unloaded mid-sentence: the thread is stopped and joined before the code goes.
        EXPECT_LT(TimeOf([&] { module.Unload(); }), 250ms);
    }
    TSpeechModule idle;
    idle.Load();
    ASSERT_TRUE(idle.IsLoaded());
    idle.Stop();
    idle.Unload();
    TSpeechModule untouched;
    untouched.Load();
    untouched.Unload();
}

} // namespace
