// The library probe: a library file loaded first in a short-lived process of its own, which a
// damaged file kills or hangs instead of this one. Its verdict is what a fresh process meets; it
// starts afresh (no inherited descriptors, signals or session environment), ends within its
// bound, and leaves no child behind.
#include "platform/library/posix/LibraryProbe.h"
#include "platform/library/Library.h"
#include "platform/library/posix/ProgramFolder.h"

#include "tests/fixtures/ElfDamage.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/fixtures/VoiceLog.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::initializer_list<const char*> kEntries = {"GOIME_stopSpeech", "GOIME_speechText"};

// A file that does not exist gives an empty list, not an error, so a test that needs the log
// checks for emptiness or length before it indexes.
std::vector<std::string> Lines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The sanitizers' run-time libraries in this process, which a library built with them needs
// loaded first: "LD_PRELOAD=... " for a command, or nothing in a build without them.
std::string SanitizerPreload() {
    std::string asan, ubsan;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        // The address, permission, offset, device and inode columns of a maps line hold no slash,
        // so the first one starts the path. Anonymous mappings have none and are skipped. A
        // library mapped in several pieces just sets the same path again.
        const std::size_t path = line.find('/');
        if (path == std::string::npos)
            continue;
        const std::string file = line.substr(path);
        const std::string name = fs::path(file).filename().string();
        if (name.starts_with("libasan.so"))
            asan = file;
        else if (name.starts_with("libubsan.so"))
            ubsan = file;
    }
    // AddressSanitizer's must come first of all.
    const std::string preload = asan + (asan.empty() || ubsan.empty() ? "" : ":") + ubsan;
    // With both libraries found the result reads "LD_PRELOAD=<asan>:<ubsan>
    // ASAN_OPTIONS=detect_leaks=0 ", the last space parting it from the command that follows. Leak
    // checking is off because what Python itself leaves allocated at exit would turn its status
    // non-zero.
    return preload.empty() ? "" : "LD_PRELOAD=" + preload + " ASAN_OPTIONS=detect_leaks=0 ";
}

// Whether another fresh process, Python's own, loads the file, looks up the entries, calls them
// as the program first does (stop, speak of an empty text, stop) and unloads it with exit status
// 0 within a few seconds.
bool PythonLoadsIt(const fs::path& module) {
    // A hang ends by SIGKILL after 10 seconds, a fault kills Python, and a failed load raises an
    // exception: each gives a non-zero status. The library is closed before os._exit(0), so a
    // fault while unloading counts too, whereas Python's own teardown does not. The path stands in
    // single quotes for the shell and must not contain one.
    const std::string command = "timeout -s KILL 10 env " + SanitizerPreload() +
                                LINTUVO_PYTHON3
                                " -c 'import ctypes, _ctypes, sys\n"
                                "m = ctypes.CDLL(sys.argv[1])\n"
                                "stop = getattr(m, \"GOIME_stopSpeech\", None)\n"
                                "speak = getattr(m, \"GOIME_speechText\", None)\n"
                                "if stop and speak:\n"
                                "    stop(); speak(b\"\"); stop()\n"
                                "_ctypes.dlclose(m._handle)\n"
                                "import os; os._exit(0)' '" +
                                module.string() + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

// With WNOHANG, waitpid returns 0 while a child still runs and a process id for one that has ended
// unreaped; only -1 with ECHILD means that there is none. Both a running probe and a zombie
// therefore fail the check.
bool NoChildLeft() {
    int status = 0;
    return waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD;
}

class LibraryProbeTest : public testing::Test {
protected:
    // The probe's path is set for the process, not for a fixture, so each test puts the default
    // back for the next one, whatever it had set.
    ~LibraryProbeTest() override { SetLibraryProbeProgram(DefaultProbe()); }

    static std::string DefaultProbe() {
        // The relative path is joined to the folder of the running test executable, so the current
        // directory plays no part. The ".." parts are folded in the text alone, without asking the
        // file system.
        return (fs::path(ProgramFolderOf("/proc/self/exe")) / LibraryProbeFromProgramFolder())
            .lexically_normal()
            .string();
    }

    // Each name gets its own folder, because all copies bear the same file name and a module's log
    // is looked for beside it. A name can serve once per test: copy_file fails where the target
    // already exists.
    fs::path Copy(const char* module, const std::string& name) {
        const fs::path folder = temp_.Path() / name;
        fs::create_directories(folder);
        fs::copy_file(module, folder / "govcapi.dll");
        return folder / "govcapi.dll";
    }

    TTempFolder temp_;
};

TEST_F(LibraryProbeTest, TheProbeProgramLiesWhereTheInstalledProgramFindsIt) {
    EXPECT_TRUE(fs::path(LibraryProbeFromProgramFolder()).is_relative());
    EXPECT_EQ(fs::path(LibraryProbeFromProgramFolder()).filename(), "lintuvo-probe");
    EXPECT_EQ(access(DefaultProbe().c_str(), X_OK), 0) << DefaultProbe();
}

TEST_F(LibraryProbeTest, ASoundModuleLoadsAfterItsProbeLoadedAndUnloadedIt) {
    const fs::path module = Copy(LINTUVO_LOGGING_VOICE_MODULE, "sound");
    EXPECT_TRUE(LibraryLoadsInProbe(module.string(), kEntries));
    const std::vector<std::string> probe = Lines(module.parent_path() / "govcapi.probe.log");
    ASSERT_FALSE(probe.empty());
    EXPECT_EQ(probe.front(), "load");
    EXPECT_EQ(probe.back(), "unload");
    // The module's log under its ordinary name would mean that it had been loaded here, while the
    // probe's load writes to govcapi.probe.log.
    EXPECT_FALSE(fs::exists(VoiceLogOf(module))) << "the probe ran in this process";
    EXPECT_TRUE(NoChildLeft());
}

TEST_F(LibraryProbeTest, ItCallsTheEntriesAsTheProgramFirstDoes) {
    const fs::path module = Copy(LINTUVO_LOGGING_VOICE_MODULE, "calls");
    EXPECT_TRUE(LibraryLoadsInProbe(module.string(), kEntries));
    const std::vector<std::string> probe = Lines(module.parent_path() / "govcapi.probe.log");
    // The iterator arithmetic below needs at least four lines. The last four are compared, since
    // the log opens with the lines about loading and the process's state.
    ASSERT_GE(probe.size(), 4u);
    const std::vector<std::string> calls(probe.end() - 4, probe.end());
    EXPECT_EQ(calls, (std::vector<std::string>{"GOIME_stopSpeech", "GOIME_speechText 00",
                                               "GOIME_stopSpeech", "unload"}));
    // A module with one entry has nothing called, as the program would not call it.
    const fs::path one = Copy(LINTUVO_ONE_ENTRY_VOICE_MODULE, "one-entry");
    EXPECT_TRUE(LibraryLoadsInProbe(one.string(), kEntries));
}

TEST_F(LibraryProbeTest, AModuleWhoseFirstStopFaultsOrHangsIsRefusedWithinTheBound) {
    const fs::path faulting = Copy(LINTUVO_STOP_FAULTS_VOICE_MODULE, "stop-faults");
    EXPECT_FALSE(LibraryLoadsInProbe(faulting.string(), kEntries));
    // The call is logged before it faults, so this last line shows that the module loaded and that
    // nothing was called after the first stop.
    EXPECT_EQ(Lines(faulting.parent_path() / "govcapi.probe.log").back(), "GOIME_stopSpeech");

    const fs::path hanging = Copy(LINTUVO_STOP_HANGS_VOICE_MODULE, "stop-hangs");
    const auto start = std::chrono::steady_clock::now();
    // An explicit bound of 200 ms keeps the test short. The five seconds added below leave room
    // for a slow machine, yet still tell a bounded wait from an endless one.
    EXPECT_FALSE(LibraryPassesProbe(hanging.string(), kEntries, {}, 200ms));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 200ms + 5s);
    EXPECT_TRUE(NoChildLeft());
}

TEST_F(LibraryProbeTest, TheStandInModulePassesItsCalls) {
    // Its speaker thread starts and stops; an empty text brings in no synthesiser or sound.
    int number = 0;
    for (const char* module : {LINTUVO_VOICE_MODULE, LINTUVO_PACED_VOICE_MODULE}) {
        SCOPED_TRACE(module);
        const fs::path copy = Copy(module, "stand-in-" + std::to_string(++number));
        EXPECT_TRUE(LibraryLoadsInProbe(copy.string(), kEntries));
    }
}

TEST_F(LibraryProbeTest, ItsVerdictOnEveryDamagedCopyIsWhatAFreshProcessMeets) {
    for (const char* module : {LINTUVO_PACED_VOICE_MODULE, LINTUVO_LOGGING_VOICE_MODULE}) {
        int refused = 0;
        int number = 0;
        for (const TElfDamage& damage : ElfDamages(module)) {
            SCOPED_TRACE(std::string(module) + ": " + damage.what);
            const fs::path folder = temp_.Path() / ("damaged-" + std::to_string(++number));
            fs::create_directories(folder);
            damage.make(module, folder / "govcapi.dll", damage.offset);
            const bool passes = LibraryLoadsInProbe((folder / "govcapi.dll").string(), kEntries);
            // The verdict must agree in both directions: damage that a fresh process survives has
            // to pass, and damage that kills, hangs or fails it has to be refused.
            EXPECT_EQ(passes, PythonLoadsIt(folder / "govcapi.dll"));
            refused += passes ? 0 : 1;
        }
        // Agreement alone would also hold if both sides let everything through, so a minimum of
        // refusals is asked for, and the fatal damages are then checked without Python.
        EXPECT_GE(refused, static_cast<int>(FatalElfDamages().size()));
        for (const TElfDamage& damage : FatalElfDamages()) {
            SCOPED_TRACE(damage.what);
            const fs::path copy = temp_.Path() / "fatal.dll";
            // All the fatal damages share one file name, so the former copy goes first and each
            // probe meets a newly made file.
            fs::remove(copy);
            damage.make(module, copy, 0);
            EXPECT_FALSE(LibraryLoadsInProbe(copy.string(), kEntries));
        }
    }
    EXPECT_TRUE(NoChildLeft());
}

TEST_F(LibraryProbeTest, AModuleWhoseLoadFaultsOrLoopsIsRefusedWithinTheBound) {
    const fs::path faulting = Copy(LINTUVO_FAULTING_LOAD_VOICE_MODULE, "faulting");
    EXPECT_FALSE(LibraryLoadsInProbe(faulting.string(), kEntries));

    const fs::path looping = Copy(LINTUVO_LOOPING_LOAD_VOICE_MODULE, "looping");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(LibraryPassesProbe(looping.string(), kEntries, {}, 200ms));
    const auto took = std::chrono::steady_clock::now() - start;
    // A shorter time would mean that the load failed by itself, and not that the bound ended it.
    EXPECT_GE(took, 200ms);
    // The bound, then a kill and the reaping; not the seconds of a wait for ever.
    EXPECT_LT(took, 200ms + 5s);
    EXPECT_TRUE(NoChildLeft()) << "the killed probe was not reaped";
    EXPECT_FALSE(fs::exists(faulting.parent_path() / "govcapi.probe.log"));
}

TEST_F(LibraryProbeTest, TheProbeStartsAfreshWithOnlyTheLoadersEnvironment) {
    const fs::path module = Copy(LINTUVO_LOGGING_VOICE_MODULE, "fresh");
    // A descriptor left open across exec, a blocked and an ignored signal, the session's
    // variables: none of them reaches the probe; the loader's own search path does.
    const int inherited = open("/dev/null", O_RDONLY);
    ASSERT_GE(inherited, 0);
    sigset_t block, previous;
    sigemptyset(&block);
    sigaddset(&block, SIGUSR1);
    ASSERT_EQ(sigprocmask(SIG_BLOCK, &block, &previous), 0);
    struct sigaction ignore {
    }, before{};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGUSR2, &ignore, &before), 0);
    setenv("DISPLAY", ":97", 1);
    setenv("LINTUVO_PROBE_TEST", "1", 1);
    setenv("LD_LIBRARY_PATH", "/nonexistent", 1);

    const bool passes = LibraryLoadsInProbe(module.string(), kEntries);

    // The clearing up comes before the assertion, since a failed ASSERT_TRUE leaves the test at
    // once and the blocked and ignored signals would stay for the tests after it.
    unsetenv("LD_LIBRARY_PATH");
    unsetenv("LINTUVO_PROBE_TEST");
    unsetenv("DISPLAY");
    sigaction(SIGUSR2, &before, nullptr);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    close(inherited);
    ASSERT_TRUE(passes);

    const std::vector<std::string> probe = Lines(module.parent_path() / "govcapi.probe.log");
    ASSERT_GE(probe.size(), 4u);
    // After "load" the log has one line each for descriptors, environment and signals. Only the
    // standard three descriptors may be open, and "signals" with nothing after it means none
    // blocked or ignored.
    EXPECT_EQ(probe[1], "descriptors 0 1 2");
    EXPECT_NE(probe[2].find(" LD_LIBRARY_PATH"), std::string::npos) << probe[2];
    EXPECT_EQ(probe[2].find("DISPLAY"), std::string::npos) << probe[2];
    EXPECT_EQ(probe[2].find("LINTUVO_PROBE_TEST"), std::string::npos) << probe[2];
    EXPECT_EQ(probe[2].find("HOME"), std::string::npos) << probe[2];
    EXPECT_NE(probe[2].find("ASAN_OPTIONS"), std::string::npos) << probe[2];
    EXPECT_EQ(probe[3], "signals");
}

TEST_F(LibraryProbeTest, WithoutAProbeProgramNothingPasses) {
    const fs::path module = Copy(LINTUVO_LOGGING_VOICE_MODULE, "unprobed");
    const fs::path text = temp_.Path() / "lintuvo-probe";
    std::ofstream(text) << "not a program\n";
    // The text file is made executable, so that a missing permission cannot be what stops it. The
    // other rows are an empty path, a missing file and a folder.
    fs::permissions(text, fs::perms::owner_all);
    for (const std::string& program : {std::string(), (temp_.Path() / "missing").string(),
                                       text.string(), temp_.Path().string()}) {
        SCOPED_TRACE(program);
        SetLibraryProbeProgram(program);
        EXPECT_FALSE(LibraryLoadsInProbe(module.string(), kEntries));
    }
    EXPECT_FALSE(fs::exists(module.parent_path() / "govcapi.probe.log"));
    EXPECT_TRUE(NoChildLeft());
}

TEST_F(LibraryProbeTest, AProgramStartedWithSigchldIgnoredStillHearsFromItsProbe) {
    const fs::path module = Copy(LINTUVO_LOGGING_VOICE_MODULE, "sigchld");
    struct sigaction ignore {
    }, before{};
    ignore.sa_handler = SIG_IGN;
    // While SIGCHLD is ignored, the kernel discards the exit status of children and waitpid ends
    // in ECHILD. The verdict must still come out as a pass.
    ASSERT_EQ(sigaction(SIGCHLD, &ignore, &before), 0);
    const bool passes = LibraryLoadsInProbe(module.string(), kEntries);
    sigaction(SIGCHLD, &before, nullptr);
    EXPECT_TRUE(passes);
}

// The handler is empty but needed: an ignored signal would interrupt no wait, and SIGALRM's
// default action would end the process.
void Interrupted(int) {}

TEST_F(LibraryProbeTest, SignalsWhileItWaitsDoNotCutTheWaitShort) {
    const fs::path module = Copy(LINTUVO_LOGGING_VOICE_MODULE, "interrupted");
    struct sigaction action {
    }, before{};
    action.sa_handler = Interrupted; // no SA_RESTART: every wait is interrupted
    ASSERT_EQ(sigaction(SIGALRM, &action, &before), 0);
    // The first pair is the interval and the second the first delay, in seconds and microseconds:
    // a signal every 500 µs, about 2000 a second.
    const itimerval often{{0, 500}, {0, 500}};
    ASSERT_EQ(setitimer(ITIMER_REAL, &often, nullptr), 0);

    const bool passes = LibraryLoadsInProbe(module.string(), kEntries);

    const itimerval off{};
    // The timer stops before the old action returns; in the other order a late SIGALRM could meet
    // the default action and kill the test run.
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &before, nullptr);
    EXPECT_TRUE(passes);
    EXPECT_TRUE(NoChildLeft());
}

} // namespace
