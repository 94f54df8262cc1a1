// The built voice module loaded as the program loads it: loading it brings in neither espeak-ng
// nor ALSA (the first speak does), its entries return at once with sound and without, and it
// unloads cleanly while idle, while speaking and while its thread is still bringing espeak-ng and
// ALSA in; an unload while its thread works leaves it loaded until the thread is idle.
#include "speech/SpeechModule.h"

#include "core/NumberReading.h"
#include "platform/library/posix/DriveC.h"
#include "platform/sysutils/Cp950.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using std::chrono::steady_clock;

namespace {

const std::string kWelcome = Utf8ToCp950("歡迎使用『Vorkasi』提供的『Seframi』數字教學").value();

bool InProcess(const char* soname) {
    void* handle = dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr)
        dlclose(handle);
    return handle != nullptr;
}

std::string ModuleIn(const char* folder) {
    return std::string(folder) + "/going32/govcapi.dll";
}

// A module whose thread was still at work when it was unloaded stays loaded until a stop finds
// the thread idle. Each file's copy takes its own turns at espeak-ng's one global state, so a
// module of another file comes in only once that one is gone.
void Retire(const char* folder) {
    SetDriveCFolder(folder);
    const auto end = steady_clock::now() + 10s;
    while (InProcess(ModuleIn(folder).c_str()) && steady_clock::now() < end) {
        TSpeechModule module;
        module.Load();
        module.Stop();
        module.Unload();
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_FALSE(InProcess(ModuleIn(folder).c_str())) << folder;
}

template <class TCondition> bool WaitFor(TCondition condition) {
    const auto end = steady_clock::now() + 10s;
    while (!condition() && steady_clock::now() < end)
        std::this_thread::sleep_for(5ms);
    return condition();
}

template <class TAction> steady_clock::duration TimeOf(TAction action) {
    const auto start = steady_clock::now();
    action();
    return steady_clock::now() - start;
}

// An entry that blocks does so for the length of a reading: the welcome lasts seconds, a number
// half a second or more. A call that returns takes a millisecond or so, but a loaded machine may
// hold any one thread off the processor for a good part of a second.
constexpr auto kPrompt = 1s;
// Over many calls a loaded machine delays a few; an entry that blocks delays them all.
constexpr auto kTypicalPrompt = 50ms;

steady_clock::duration Median(std::vector<steady_clock::duration> times) {
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

// First in this file: espeak-ng stays in the process once brought in, and ALSA with it.
// This test runs with an ALSA configuration that has no device.
TEST(VoiceModuleTest, EspeakAndAlsaComeInOnTheFirstSpeakNotWithTheLoad) {
    if (InProcess("libespeak-ng.so.1"))
        GTEST_SKIP() << "espeak-ng was brought in by a test before this one";
    ASSERT_FALSE(InProcess("libasound.so.2"));
    SetDriveCFolder(LINTUVO_VOICE_DRIVE_C);
    TSpeechModule module;
    module.Load();
    ASSERT_TRUE(module.IsLoaded());
    module.Stop();
    EXPECT_FALSE(InProcess("libespeak-ng.so.1"));
    EXPECT_FALSE(InProcess("libasound.so.2"));

    module.Speak(NumberReading(21));
    EXPECT_TRUE(
        WaitFor([] { return InProcess("libespeak-ng.so.1") && InProcess("libasound.so.2"); }));
    module.Unload();
    // espeak-ng stays, set up for the next load, and ALSA with it (its audio library needs it).
    EXPECT_TRUE(InProcess("libespeak-ng.so.1"));
}

// This test runs with an ALSA configuration that has no device.
TEST(VoiceModuleTest, WithoutSoundBothEntriesReturnPromptly) {
    SetDriveCFolder(LINTUVO_VOICE_DRIVE_C);
    TSpeechModule module;
    module.Load();
    ASSERT_TRUE(module.IsLoaded());
    EXPECT_LT(TimeOf([&] { module.Speak(kWelcome); }), kPrompt);
    std::vector<steady_clock::duration> speaks, stops;
    for (int n = 0; n <= 100; ++n) {
        speaks.push_back(TimeOf([&] { module.Speak(NumberReading(n)); }));
        stops.push_back(TimeOf([&] { module.Stop(); }));
        EXPECT_LT(speaks.back(), kPrompt) << n;
        EXPECT_LT(stops.back(), kPrompt) << n;
    }
    EXPECT_LT(Median(speaks), kTypicalPrompt);
    EXPECT_LT(Median(stops), kTypicalPrompt);
    EXPECT_LT(TimeOf([&] { module.Unload(); }), kPrompt);
}

TEST(VoiceModuleTest, ItUnloadsCleanlyWhileSpeakingAndWhileIdle) {
    Retire(LINTUVO_VOICE_DRIVE_C);
    SetDriveCFolder(LINTUVO_PACED_VOICE_DRIVE_C);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        TSpeechModule module;
        module.Load();
        ASSERT_TRUE(module.IsLoaded());
        module.Speak(kWelcome);
        std::this_thread::sleep_for(100ms);
        EXPECT_LT(TimeOf([&] { module.Speak(NumberReading(21)); }), kPrompt);
        std::this_thread::sleep_for(100ms);
        // Unloaded mid-sentence: the thread is stopped, and the code stays until it is idle.
        EXPECT_LT(TimeOf([&] { module.Unload(); }), kPrompt);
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

// The unload comes while the module's thread may still be inside the dynamic loader, bringing
// espeak-ng and ALSA in; a hang here is the loader lock taken by both the unload and the thread.
TEST(VoiceModuleTest, SpeakingThenUnloadingAtOnceNeverHangs) {
    Retire(LINTUVO_PACED_VOICE_DRIVE_C);
    for (const char* folder : {LINTUVO_VOICE_DRIVE_C, LINTUVO_PACED_VOICE_DRIVE_C}) {
        Retire(LINTUVO_VOICE_DRIVE_C);
        SetDriveCFolder(folder);
        for (int round = 0; round < 24; ++round) {
            SCOPED_TRACE(testing::Message() << folder << ", round " << round);
            TSpeechModule module;
            module.Load();
            ASSERT_TRUE(module.IsLoaded());
            module.Speak(kWelcome);
            // From at once to a few milliseconds later: into espeak-ng's set-up and past it.
            std::this_thread::sleep_for(std::chrono::microseconds(round % 8 * 700));
            if (round % 3 == 1)
                module.Speak(NumberReading(round));
            module.Unload();
        }
    }
}

// An unload while the thread works (here: plays a sentence) leaves the code loaded under it; once
// a stop finds the thread idle, the next unload takes the module out of the process.
TEST(VoiceModuleTest, AnUnloadWhileItsThreadWorksLeavesTheModuleInUntilTheThreadIsIdle) {
    Retire(LINTUVO_VOICE_DRIVE_C);
    Retire(LINTUVO_PACED_VOICE_DRIVE_C);
    const std::string path = ModuleIn(LINTUVO_PACED_VOICE_DRIVE_C);
    SetDriveCFolder(LINTUVO_PACED_VOICE_DRIVE_C);
    {
        TSpeechModule module;
        module.Load();
        ASSERT_TRUE(module.IsLoaded());
        module.Speak(kWelcome);
        std::this_thread::sleep_for(300ms);
        module.Unload();
    }
    EXPECT_TRUE(InProcess(path.c_str()));
    {
        TSpeechModule module;
        module.Load();
        ASSERT_TRUE(module.IsLoaded());
        module.Speak(NumberReading(1));
        // Long after the reading ended.
        std::this_thread::sleep_for(2s);
        module.Stop();
        module.Unload();
    }
    EXPECT_FALSE(InProcess(path.c_str()));
}

} // namespace
