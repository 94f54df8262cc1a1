// The measured programs' processes.
#include "bench/window/Child.h"

#include "bench/window/Clock.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts a program by fork and exec, samples it through /proc, and ends it with SIGTERM. The state
// that ties the methods together is pid_: positive while there is a child still to be reaped, -1
// once Running or End has reaped it, so that no signal goes to a process that took over the
// number. Usage reads by that number and so belongs before End.
TChild::TChild(const std::string& program, const std::filesystem::path& folder,
               const std::vector<std::pair<std::string, std::string>>& environment) {
    const std::string output = (folder / "output.txt").string();
    startedNs_ = NowNs();
    pid_ = fork();
    if (pid_ < 0) {
        std::perror("WindowBench: fork");
        std::exit(1);
    }
    if (pid_ == 0) {
        // Opened before chdir, so that a relative folder still resolves from the parent's current
        // directory. The flag O_CLOEXEC closes this descriptor at exec; the copies made by dup2 do
        // not inherit it and stay open.
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        // _exit skips the exit handlers and stdio buffers copied from the parent, which would
        // otherwise run or be written twice.
        if (out < 0 || chdir(folder.c_str()) != 0)
            _exit(127);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        // Returns only on failure; the parent then sees a child that has ended with status 127.
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
}

TChild::~TChild() {
    if (pid_ > 0)
        End();
}

bool TChild::Running() {
    if (pid_ <= 0)
        return false;
    // With WNOHANG, 0 means the child is still running. Its own number means it has just been
    // reaped here.
    if (waitpid(pid_, nullptr, WNOHANG) == 0)
        return true;
    pid_ = -1; // gone, and reaped: its number may soon be another's
    return false;
}

TUsage TChild::Usage() const {
    TUsage usage;
    const std::filesystem::path proc = "/proc/" + std::to_string(pid_);
    std::ifstream stat(proc / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the name, which may hold blanks: state is field 3, utime 14 and stime 15.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long long ticks = 0;
    for (int n = 3; n <= 15 && fields >> field; ++n)
        if (n >= 14)
            ticks += std::atoll(field.c_str());
    // Multiplied before dividing, to keep the fraction: at 100 ticks a second, 250 ticks become
    // 2,500,000,000 ns.
    usage.cpuNs = ticks * 1'000'000'000LL / sysconf(_SC_CLK_TCK);
    std::error_code error;
    // The switch counts in a status file are those of a single thread, so they are summed over the
    // task folder. If that folder can't be opened, the loop has no entries and the count stays 0.
    for (const auto& task : std::filesystem::directory_iterator(proc / "task", error)) {
        std::ifstream status(task.path() / "status");
        std::string key;
        long value = 0;
        while (status >> key) {
            if ((key == "voluntary_ctxt_switches:" || key == "nonvoluntary_ctxt_switches:") &&
                status >> value)
                usage.contextSwitches += value;
            status.ignore(1 << 12, '\n');
        }
    }
    return usage;
}

long TChild::End() {
    if (pid_ <= 0)
        return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    rusage usage{};
    // Blocks until the process is gone, reaps it and brings back its resource usage; on Linux
    // ru_maxrss is in KiB.
    wait4(pid_, &status, 0, &usage);
    pid_ = -1;
    return usage.ru_maxrss;
}
