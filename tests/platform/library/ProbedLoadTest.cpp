// What the program loads after a probe is the probed file: a file renamed into the probed one's
// place loads nothing, whenever the renaming comes; and an unload that waits for the loader's lock
// (a thread of the module's own stuck inside dlopen) is given up after its bound, the library left
// loaded.
#include "platform/library/Library.h"
#include "platform/library/posix/BoundedUnload.h"

#include "tests/fixtures/TempFolder.h"
#include "tests/fixtures/VoiceLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::initializer_list<const char*> kEntries = {"GOIME_stopSpeech", "GOIME_speechText"};

using TStopSpeech = void (*)();
using TSpeechText = void (*)(const char*);

// Puts `source` in `target`'s place in one step, as a rename does: a hard link renamed over it.
void RenameInto(const fs::path& source, const fs::path& target) {
    const fs::path next = target.string() + ".next";
    fs::remove(next);
    fs::create_hard_link(source, next);
    fs::rename(next, target);
}

class ProbedLoadTest : public testing::Test {
protected:
    ProbedLoadTest() {
        // The good module passes its probe; the bad one faults in its first stop, which its
        // own probe finds, but not a probe of the good one.
        fs::create_directories(good_.parent_path());
        fs::create_directories(bad_.parent_path());
        fs::copy_file(LINTUVO_LOGGING_VOICE_MODULE, good_);
        fs::copy_file(LINTUVO_STOP_FAULTS_VOICE_MODULE, bad_);
        RenameInto(good_, place_);
    }

    // Loads the file at the place as the program does after its probe passed, and uses it as
    // the program does: the bad one would end this process here.
    bool LoadsAndSpeaks() {
        HMODULE library = LoadLibraryByFullPath(place_.string());
        if (library == nullptr)
            return false;
        EntryCast<TStopSpeech>(GetProcAddress(library, "GOIME_stopSpeech"))();
        EntryCast<TSpeechText>(GetProcAddress(library, "GOIME_speechText"))("1");
        EXPECT_NE(FreeLibrary(library), 0);
        return true;
    }

    TTempFolder temp_;
    const fs::path good_ = temp_.Path() / "good" / "govcapi.dll";
    const fs::path bad_ = temp_.Path() / "bad" / "govcapi.dll";
    const fs::path place_ = temp_.Path() / "govcapi.dll";
};

TEST_F(ProbedLoadTest, AModuleRenamedIntoThePlaceOfTheProbedOneLoadsNothing) {
    ASSERT_TRUE(LibraryLoadsInProbe(place_.string(), kEntries));
    RenameInto(bad_, place_);
    EXPECT_FALSE(LoadsAndSpeaks());
    // Nor does the next load, with no probe of its own; once probed again, nothing loads.
    EXPECT_FALSE(LibraryLoadsInProbe(place_.string(), kEntries));
    // The good one back in place, probed again, loads.
    RenameInto(good_, place_);
    ASSERT_TRUE(LibraryLoadsInProbe(place_.string(), kEntries));
    EXPECT_TRUE(LoadsAndSpeaks());
}

TEST_F(ProbedLoadTest, StartsWhileTheFileIsRenamedEveryTwoMillisecondsNeverLoadTheOtherOne) {
    std::atomic<bool> done{false};
    std::thread swapper([&] {
        for (bool toBad = true; !done; toBad = !toBad) {
            RenameInto(toBad ? bad_ : good_, place_);
            std::this_thread::sleep_for(2ms);
        }
    });
    for (int start = 0; start < 40; ++start)
        if (LibraryLoadsInProbe(place_.string(), kEntries))
            LoadsAndSpeaks();
    done = true;
    swapper.join();
}

TEST_F(ProbedLoadTest, AFileProbedAndLoadedUndisturbedLoads) {
    for (int start = 0; start < 3; ++start) {
        ASSERT_TRUE(LibraryLoadsInProbe(place_.string(), kEntries));
        EXPECT_TRUE(LoadsAndSpeaks());
    }
}

// In a process of its own, which the stuck thread would keep from ending any other way.
TEST_F(ProbedLoadTest, AnUnloadWaitingForTheLoadersLockIsGivenUpAfterItsBound) {
    const fs::path module = temp_.Path() / "stuck" / "govcapi.dll";
    fs::create_directories(module.parent_path());
    fs::copy_file(LINTUVO_LOADER_STUCK_VOICE_MODULE, module);
    fs::copy_file(fs::path(LINTUVO_LOADER_STUCK_VOICE_MODULE).parent_path() / "libstuckplugin.so",
                  module.parent_path() / "libstuckplugin.so");
    EXPECT_EXIT(
        {
            HMODULE library = LoadLibraryByFullPath(module.string());
            if (library == nullptr)
                _exit(2);
            // Looked up first, as the program does: a look-up waits for the lock as well.
            const auto speechText =
                EntryCast<TSpeechText>(GetProcAddress(library, "GOIME_speechText"));
            const auto stopSpeech =
                EntryCast<TStopSpeech>(GetProcAddress(library, "GOIME_stopSpeech"));
            speechText("1");
            while (!fs::exists(module.parent_path() / "stuckplugin.entered"))
                std::this_thread::sleep_for(1ms);
            stopSpeech();
            const auto start = std::chrono::steady_clock::now();
            const bool unloaded = FreeLibrary(library) != 0;
            const auto took = std::chrono::steady_clock::now() - start;
            if (unloaded || !UnloadLeftGoing())
                _exit(3);
            if (took < kUnloadLimit || took > kUnloadLimit + 5s)
                _exit(4);
            std::fputs("given up", stderr);
            _exit(0);
        },
        testing::ExitedWithCode(0), "given up");
    EXPECT_FALSE(UnloadLeftGoing());
}

} // namespace
