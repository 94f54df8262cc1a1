// The built module, on SAPI's own voices, loaded as the program loads it. Under wine it finds
// no Chinese voice (and SAPI's Speak is not implemented there): it must stay silent, never fail,
// and unload cleanly, after speaking and while speaking.
#include "core/NumberReading.h"
#include "platform/Windows.h"
#include "tests/fixtures/TempFolder.h"
#include "ui/Form1.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using TSpeechText = void(WINAPI*)(const char*);
using TStopSpeech = void(WINAPI*)();

bool UnloadedWithin(const std::filesystem::path& module, std::chrono::seconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (::GetModuleHandleW(module.c_str()) != nullptr) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TEST(SapiVoiceModuleRealTest, SpeaksCountsAndUnloads) {
    TTempFolder folder;
    const auto module = folder.Path() / "govcapi.dll";
    std::filesystem::copy_file(LINTUVO_SAPI_VOICE_MODULE, module);
    for (int run = 0; run < 2; ++run) { // loaded again once the first has gone
        HMODULE library = ::LoadLibraryW(module.c_str());
        ASSERT_NE(library, nullptr);
        auto speak = reinterpret_cast<TSpeechText>(
            reinterpret_cast<void*>(::GetProcAddress(library, "GOIME_speechText")));
        auto stop = reinterpret_cast<TStopSpeech>(
            reinterpret_cast<void*>(::GetProcAddress(library, "GOIME_stopSpeech")));
        ASSERT_NE(speak, nullptr);
        ASSERT_NE(stop, nullptr);
        stop();
        speak(kWelcome);
        for (int n = 0; n <= 100; ++n) {
            stop();
            speak(NumberReading(n).c_str());
        }
        speak("\xA4");
        speak(nullptr);
        stop();
        ASSERT_EQ(::FreeLibrary(library), TRUE);
        EXPECT_TRUE(UnloadedWithin(module, std::chrono::seconds(30))) << "run " << run;
    }
}

TEST(SapiVoiceModuleRealTest, FreedRightAfterItsFirstTextItStillUnloads) {
    // The thread is still starting (COM, the voice search) when the library is let go.
    TTempFolder folder;
    const auto module = folder.Path() / "govcapi.dll";
    std::filesystem::copy_file(LINTUVO_SAPI_VOICE_MODULE, module);
    HMODULE library = ::LoadLibraryW(module.c_str());
    ASSERT_NE(library, nullptr);
    auto speak = reinterpret_cast<TSpeechText>(
        reinterpret_cast<void*>(::GetProcAddress(library, "GOIME_speechText")));
    ASSERT_NE(speak, nullptr);
    speak(kWelcome);
    ASSERT_EQ(::FreeLibrary(library), TRUE);
    // Without a stop the thread waits out its idle time after a speech.
    EXPECT_TRUE(UnloadedWithin(module, std::chrono::seconds(40)));
}

} // namespace
