// The probe process: posix_spawn (no fork of a program whose other threads may hold locks),
// then a wait bounded by a pidfd, a kill when it runs too long, and the reaping either way.
#include "platform/library/posix/LibraryProbe.h"

#include "platform/library/posix/ProgramFolder.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

std::string& ProbeProgram() {
    static std::string file = [] {
        const std::string folder = ProgramFolderOf("/proc/self/exe");
        if (folder.empty())
            return std::string();
        return (std::filesystem::path(folder) / LibraryProbeFromProgramFolder())
            .lexically_normal()
            .string();
    }();
    return file;
}

// What the probe keeps of the environment: what decides how the loader finds the library's own
// dependencies, as it does for this process, and the sanitizers' settings in their builds, with
// their leak check off (a leak is no damage). Nothing of the session (display, sound server,
// bus) reaches a library's load in the probe.
std::vector<std::string> ProbeEnvironment() {
    static constexpr std::string_view kKept[] = {
        "LD_LIBRARY_PATH=", "LD_PRELOAD=", "UBSAN_OPTIONS="};
    constexpr std::string_view kAsan = "ASAN_OPTIONS=";
    std::vector<std::string> kept;
    std::string asan(kAsan);
    for (char** variable = environ; variable != nullptr && *variable != nullptr; ++variable) {
        const std::string_view text = *variable;
        if (text.starts_with(kAsan))
            asan = std::string(text) + ":";
        for (std::string_view name : kKept)
            if (text.starts_with(name))
                kept.emplace_back(text);
    }
    kept.push_back(asan + "detect_leaks=0");
    return kept;
}

// Waits until the child has ended or `deadline`; whether it has (it is then still to be reaped).
bool WaitForEnd(pid_t child, int pidfd, steady_clock::time_point deadline) {
    for (;;) {
        // Rounded up: poll's milliseconds would otherwise give up short of the deadline.
        const auto left = std::chrono::ceil<milliseconds>(deadline - steady_clock::now()).count();
        if (pidfd >= 0) {
            pollfd ended{pidfd, POLLIN, 0};
            const int ready = poll(&ended, 1, left > 0 ? static_cast<int>(left) : 0);
            if (ready > 0)
                return true;
            if (ready == 0 && steady_clock::now() >= deadline)
                return false;
            if (ready == 0)
                continue;
            // A signal (one that closes the program, say) interrupts the wait, which goes on.
            if (errno != EINTR)
                return false;
            continue;
        }
        // No pidfd (an old kernel, a sandbox that forbids it): look every millisecond.
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == child)
            return true;
        if (left <= 0)
            return false;
        const timespec pause{0, 1'000'000};
        nanosleep(&pause, nullptr);
    }
}

// Runs the probe and returns its wait status; -1 when it could not run or would not end.
int RunProbe(const std::string& program, std::vector<char*>& arguments, milliseconds limit) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return -1;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    // Standard error stays, for the loader's own word on a damaged file; every other descriptor
    // of this process is closed in the child, whether or not it was opened close-on-exec.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    // Fresh signal handling: nothing blocked, nothing ignored that this process ignores.
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> variables = ProbeEnvironment();
    std::vector<char*> environment;
    for (std::string& variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);
    // A program started with SIGCHLD ignored (its parent's choice, kept across exec) has its
    // children reaped by the kernel, their status lost: the probe's status is needed.
    struct sigaction childSignal {};
    if (sigaction(SIGCHLD, nullptr, &childSignal) == 0 && childSignal.sa_handler == SIG_IGN) {
        childSignal.sa_handler = SIG_DFL;
        sigaction(SIGCHLD, &childSignal, nullptr);
    }
    pid_t child = -1;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, &attributes,
                                    arguments.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0)
        return -1;

    // The child is not reaped before waitpid below, so its pid cannot be taken by another.
    // The system call itself: some releases' <sys/pidfd.h> declares its wrapper without C
    // linkage, which C++ then cannot link.
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    const bool ended = WaitForEnd(child, pidfd, steady_clock::now() + limit);
    if (!ended) {
        kill(child, SIGKILL);
        // A process killed while the kernel holds it (a read from a hung disk) ends once it is
        // let go; a child that still has not ended is left, rather than the program with it.
        if (!WaitForEnd(child, pidfd, steady_clock::now() + milliseconds(1000))) {
            if (pidfd >= 0)
                close(pidfd);
            return -1;
        }
    }
    if (pidfd >= 0)
        close(pidfd);
    int status = 0;
    pid_t reaped = -1;
    do
        reaped = waitpid(child, &status, 0);
    while (reaped < 0 && errno == EINTR);
    return reaped == child && ended ? status : -1;
}

} // namespace

std::string_view LibraryProbeFromProgramFolder() {
    return LINTUVO_PROBE_FROM_PROGRAM;
}

void SetLibraryProbeProgram(std::string_view file) {
    ProbeProgram() = file;
}

bool LibraryPassesProbe(const std::string& path, std::initializer_list<const char*> entries,
                        const std::string& identity, milliseconds limit) {
    const std::string& program = ProbeProgram();
    if (program.empty() || path.empty())
        return false;
    std::vector<std::string> texts = {program};
    if (!identity.empty())
        texts.insert(texts.end(), {"--file", identity});
    texts.push_back(path);
    for (const char* entry : entries)
        texts.emplace_back(entry);
    std::vector<char*> arguments;
    for (std::string& text : texts)
        arguments.push_back(text.data());
    arguments.push_back(nullptr);
    const int status = RunProbe(program, arguments, limit);
    return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
