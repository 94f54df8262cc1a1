// The built voice module in a process at its limit of threads: where it cannot start its own
// thread, or espeak-ng cannot start its queue thread, the module stays silent and the process
// lives on. The limit is a count of processes and threads per user in a user namespace of the
// test's own, so nothing else on the machine counts against it.
#include "tests/fixtures/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct TRun {
    int status = -1;
    std::string output;
};

TRun RunCommand(const std::string& command) {
    TRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[256];
    for (std::size_t got = 0; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.output.append(buffer, got);
    run.status = pclose(pipe);
    return run;
}

// In a new user namespace, as a user of its own there; as root, first as the user nobody, whom
// the system's limits bind (they do not bind root of the first namespace).
std::string InNamespace(const std::string& command) {
    const std::string asUser =
        geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    return asUser + "unshare --user --map-root-user sh -c '" + command + "'";
}

TEST(VoiceModuleThreadLimitTest, AtTheLimitOfThreadsTheModuleStaysSilentAndTheProcessLives) {
    if (RunCommand(InNamespace("true") + " 2>&1").status != 0)
        GTEST_SKIP() << "no user namespaces here";
    TTempFolder temp;
    // Readable by the user the test runs as in the namespace.
    fs::permissions(temp.Path(), fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
    const fs::path module = temp.Path() / "govcapi.dll";
    const fs::path program = temp.Path() / "speaking-program";
    fs::copy_file(LINTUVO_VOICE_MODULE, module);
    fs::copy_file(LINTUVO_SPEAKING_PROGRAM, program);
    // 1: the process alone, no room for the module's thread; 2: room for it but not for
    // espeak-ng's; then room for both, and for a sound output's.
    for (int limit = 1; limit <= 4; ++limit) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        const TRun run = RunCommand(InNamespace("exec prlimit --nproc=" + std::to_string(limit) +
                                                " " + program.string() + " " + module.string()) +
                                    " 2>&1");
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
        EXPECT_NE(run.output.find("alive"), std::string::npos) << run.output;
    }
}

} // namespace
