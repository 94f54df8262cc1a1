// A measured program, started as a user's would be (its own process, its own current folder),
// watched from outside through /proc, and ended with its peak memory from wait4().
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

struct TUsage {
    std::int64_t cpuNs = 0;   // user + system time of all its threads
    long contextSwitches = 0; // voluntary + involuntary, of its threads alive now: its wake-ups
};

class TChild {
public:
    // Starts `program` in `folder` with `environment` added, its output to `folder`/output.txt.
    TChild(const std::string& program, const std::filesystem::path& folder,
           const std::vector<std::pair<std::string, std::string>>& environment);
    ~TChild();
    TChild(const TChild&) = delete;
    TChild& operator=(const TChild&) = delete;

    // CLOCK_MONOTONIC just before the process was forked.
    std::int64_t StartedNs() const { return startedNs_; }
    bool Running();
    TUsage Usage() const;
    // Ends it (SIGTERM, as a session's end would) and returns its peak resident memory in KiB;
    // -1 if it had already ended.
    long End();

private:
    pid_t pid_ = -1;
    std::int64_t startedNs_ = 0;
};
