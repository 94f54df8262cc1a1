// Benchmarks of Lintuvo's window on a real display: start-up and memory beside a bare Qt window,
// the beat of the counting timer, the time to paint each new number, CPU while counting and
// paused. Prints one table. Run on a display of its own: see bench/README.md.
#include "bench/window/Children.h"
#include "bench/window/Probes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using TSamples = std::vector<double>;
using TOutput = std::multimap<std::string, long long>;

struct TOptions {
    int runs = 10;
    int ticks = 30;
    int pausedSeconds = 10;
    std::string voice; // a voice module to put in the program's current directory
};

// Runs this program again as `--child mode args...` in `folder`; returns what it printed.
TOutput RunChild(const std::filesystem::path& folder, const std::vector<std::string>& args,
                 long long& startNs) {
    int out[2];
    if (pipe(out) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    startNs = NowNs();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        if (chdir(folder.c_str()) != 0)
            _exit(127);
        setenv("LINTUVO_BENCH_T0", std::to_string(startNs).c_str(), 1);
        std::vector<char*> argv{const_cast<char*>("WindowBench"), const_cast<char*>("--child")};
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv("/proc/self/exe", argv.data());
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "WindowBench: the %s run failed (status %d)\n", args[0].c_str(),
                     status);
        std::exit(1);
    }
    TOutput result;
    std::istringstream lines(text);
    std::string key;
    long long value = 0;
    while (lines >> key >> value)
        result.emplace(key, value);
    return result;
}

TSamples All(const TOutput& out, const std::string& key) {
    TSamples values;
    auto [first, last] = out.equal_range(key);
    for (auto it = first; it != last; ++it)
        values.push_back(static_cast<double>(it->second));
    return values;
}

double One(const TOutput& out, const std::string& key) {
    const auto it = out.find(key);
    if (it == out.end()) {
        std::fprintf(stderr, "WindowBench: a run printed no %s\n", key.c_str());
        std::exit(1);
    }
    return static_cast<double>(it->second);
}

// Nearest-rank percentile.
double Percentile(TSamples values, double p) {
    std::sort(values.begin(), values.end());
    const auto rank =
        static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

// Least-squares slope of y over its index.
double Slope(const TSamples& y) {
    const double n = static_cast<double>(y.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < y.size(); ++i) {
        const double x = static_cast<double>(i);
        sx += x;
        sy += y[i];
        sxx += x * x;
        sxy += x * y[i];
    }
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

std::string Format(const char* format, double a, double b = 0, double c = 0) {
    char text[128];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// The rows that a beat run gives, as text.
struct TBeatRows {
    std::string error, jitter, drift, latency, countingCpu, countingWakeups, pausedCpu,
        pausedWakeups;
    size_t ticks = 0;
};

TBeatRows Analyse(const TOutput& beat) {
    // The grid starts when the timer does: just after the click handler returned.
    const double started = One(beat, "started_ns");
    const TSamples ticks = All(beat, "tick_ns");
    const TSamples paints = All(beat, "paint_ns");
    TSamples error, absError, absJitter, latency;
    for (size_t k = 0; k < ticks.size(); ++k) {
        error.push_back((ticks[k] - started - 1.5e9 * static_cast<double>(k + 1)) / 1e6);
        absError.push_back(std::fabs(error.back()));
        if (k > 0) // against the grid that the first tick sets: what a listener hears
            absJitter.push_back(std::fabs(error.back() - error.front()));
    }
    for (size_t k = 0; k < std::min(ticks.size(), paints.size()); ++k)
        latency.push_back((paints[k] - ticks[k]) / 1e6);
    if (ticks.size() < 2 || latency.empty()) {
        std::fprintf(stderr, "WindowBench: a beat run recorded too little\n");
        std::exit(1);
    }
    const double countingS = One(beat, "counting_ns") / 1e9;
    const double pausedS = One(beat, "paused_ns") / 1e9;
    TBeatRows rows;
    rows.ticks = ticks.size();
    rows.error = Format("%.2f, %.2f, %.2f", Percentile(absError, 50), Percentile(absError, 99),
                        Percentile(absError, 100));
    rows.jitter = Format("%.2f, %.2f, %.2f", Percentile(absJitter, 50), Percentile(absJitter, 99),
                         Percentile(absJitter, 100));
    rows.drift = Format("%+.3f; %+.2f, %+.2f", Slope(error), error.front(), error.back());
    rows.latency = Format("%.2f, %.2f, %.2f", Percentile(latency, 50), Percentile(latency, 99),
                          Percentile(latency, 100));
    rows.countingCpu = Format("%.3f", One(beat, "counting_cpu_ns") / 1e7 / countingS);
    rows.countingWakeups = Format("%.2f", One(beat, "counting_switches") / countingS);
    rows.pausedCpu = Format("%.3f", One(beat, "paused_cpu_ns") / 1e7 / pausedS);
    // The measuring timer that ends the pause wakes the process once itself.
    rows.pausedWakeups = Format("%.0f in %.0f s", One(beat, "paused_switches") - 1, pausedS);
    return rows;
}

void Row(const std::string& what, const std::string& lintuvo, const std::string& bare,
         const std::string& goal) {
    std::printf("| %-55s | %-21s | %-21s | %-22s |\n", what.c_str(), lintuvo.c_str(), bare.c_str(),
                goal.c_str());
}

int Drive(const TOptions& options) {
    char pattern[] = "/tmp/lintuvo-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path folder = pattern;
    if (!options.voice.empty())
        std::filesystem::copy_file(options.voice, folder / "govcapi.dll");

    // Start-up, alternating which goes first so that neither always finds the caches warm.
    TSamples appFrame, bareFrame, appPeak, barePeak;
    for (int run = 0; run < options.runs; ++run) {
        for (int i = 0; i < 2; ++i) {
            const bool app = (run + i) % 2 == 0;
            long long start = 0;
            const TOutput out = RunChild(folder, {app ? "startup-app" : "startup-bare"}, start);
            (app ? appFrame : bareFrame).push_back((One(out, "first_frame_ns") - start) / 1e6);
            (app ? appPeak : barePeak).push_back(One(out, "peak_kib") / 1024.0);
        }
        std::fprintf(stderr, "start-up run %d of %d\n", run + 1, options.runs);
    }

    TBeatRows beat[2];
    for (int i = 0; i < 2; ++i) {
        std::fprintf(stderr, "%s: counting for %d ticks, then paused for %d s\n",
                     i == 0 ? "Lintuvo" : "bare window", options.ticks, options.pausedSeconds);
        long long start = 0;
        beat[i] =
            Analyse(RunChild(folder,
                             {i == 0 ? "beat-app" : "beat-bare", std::to_string(options.ticks),
                              std::to_string(options.pausedSeconds)},
                             start));
    }
    std::filesystem::remove_all(folder);

    const double frameRatio = Percentile(appFrame, 50) / Percentile(bareFrame, 50);
    const double peakRatio = Percentile(appPeak, 50) / Percentile(barePeak, 50);
    std::printf("Window benchmarks: %d start-ups of each window, %zu ticks, %d s paused; voice "
                "module: %s\n\n",
                options.runs, beat[0].ticks, options.pausedSeconds,
                options.voice.empty() ? "none" : options.voice.c_str());
    Row("measure", "Lintuvo", "bare Qt window", "goal");
    Row(std::string(55, '-'), std::string(21, '-'), std::string(21, '-'), std::string(22, '-'));
    Row("start-up to first frame, ms (median, max)",
        Format("%.1f, %.1f", Percentile(appFrame, 50), Percentile(appFrame, 100)),
        Format("%.1f, %.1f", Percentile(bareFrame, 50), Percentile(bareFrame, 100)),
        Format("<= 1.3 x bare: %.2f x", frameRatio));
    Row("peak memory, MiB (median, max)",
        Format("%.1f, %.1f", Percentile(appPeak, 50), Percentile(appPeak, 100)),
        Format("%.1f, %.1f", Percentile(barePeak, 50), Percentile(barePeak, 100)),
        Format("<= 1.3 x bare: %.2f x", peakRatio));
    Row("tick error vs grid from timer start, ms (p50, p99, max)", beat[0].error, beat[1].error,
        "p99 < 2");
    Row("tick error vs grid from first tick, ms (p50, p99, max)", beat[0].jitter, beat[1].jitter,
        "p99 < 2");
    Row("drift, ms per tick; error of the first, last tick", beat[0].drift, beat[1].drift,
        "none accumulating");
    Row("tick to new number painted, ms (p50, p99, max)", beat[0].latency, beat[1].latency, "< 16");
    Row("CPU while counting, % of one core", beat[0].countingCpu, beat[1].countingCpu, "");
    Row("wake-ups while counting, per second", beat[0].countingWakeups, beat[1].countingWakeups,
        "");
    Row("CPU while paused, % of one core", beat[0].pausedCpu, beat[1].pausedCpu, "");
    Row("wake-ups while paused", beat[0].pausedWakeups, beat[1].pausedWakeups, "none");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "--child" && args.size() >= 2) {
        if (args[1] == "startup-app")
            return RunLintuvoStartup();
        if (args[1] == "startup-bare")
            return RunBareStartup(argc, argv);
        if (args[1] == "beat-app" && args.size() == 4)
            return RunLintuvoBeat(std::atoi(argv[3]), std::atoi(argv[4]));
        if (args[1] == "beat-bare" && args.size() == 4)
            return RunBareBeat(argc, argv, std::atoi(argv[3]), std::atoi(argv[4]));
    }
    TOptions options;
    bool usable = args.size() % 2 == 0;
    for (size_t i = 0; usable && i + 1 < args.size(); i += 2) {
        const char* value = argv[i + 2];
        if (args[i] == "--runs")
            options.runs = std::max(1, std::atoi(value));
        else if (args[i] == "--ticks")
            options.ticks = std::max(20, std::atoi(value));
        else if (args[i] == "--paused")
            options.pausedSeconds = std::max(1, std::atoi(value));
        else if (args[i] == "--voice")
            options.voice = std::filesystem::absolute(value).string();
        else
            usable = false;
    }
    if (!usable) {
        std::fprintf(stderr,
                     "usage: %s [--runs N] [--ticks N>=20] [--paused SECONDS] "
                     "[--voice GOVCAPI_DLL]\n",
                     argv[0]);
        return 2;
    }
    return Drive(options);
}
