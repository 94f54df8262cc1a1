// Benchmarks of Lintuvo's window, measured from outside as a user meets it: the real program
// started in a process of its own, "painted" taken from the X server's DAMAGE events, clicks sent
// through XTEST, and the beat timed inside a voice module. Prints two tables. Run on a display
// of its own: see bench/README.md.
#include "bench/window/Child.h"
#include "bench/window/Clock.h"
#include "bench/window/Stats.h"
#include "bench/window/XServer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double kIntervalNs = 1.5e9;
// Points in the window's client area: the middle of the count-up and pause panels.
constexpr int kCountUpX = 132, kPauseX = 396, kPanelY = 465;
// Where the digits are drawn, above the small boxes: damage there shows a new number.
constexpr xcb_rectangle_t kNumberArea{0, 0, 792, 340};

struct TOptions {
    int rounds = 20;
    int ticks = 64;
    int pausedSeconds = 5;
    std::string program = LINTUVO_PROGRAM;
    std::string voice = LINTUVO_STAND_IN_VOICE; // "" for none
    bool startup = true, beat = true;
};

struct TProgram {
    const char* name;
    std::string path;
};

fs::path FreshFolder(const fs::path& parent, const std::string& name) {
    const fs::path folder = parent / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// Thrown, so that the measured program is ended on the way out.
[[noreturn]] void Fail(const std::string& what, const fs::path& folder) {
    throw std::runtime_error(what + " (its output: " + (folder / "output.txt").string() + ")");
}

// One start of a program: until its window is painted, then a second more, as a child would
// wait; its peak memory once ended.
struct TStart {
    double paintedMs = 0, peakMiB = 0;
};

TStart StartOnce(TXServer& x, const TProgram& program, const fs::path& folder,
                 const std::string& voice) {
    if (!voice.empty())
        fs::copy_file(voice, folder / "govcapi.dll", fs::copy_options::overwrite_existing);
    x.Forget();
    TChild child(program.path, folder, {});
    const auto painted = x.WaitForPaintedWindow(30'000);
    if (!painted)
        Fail(std::string(program.name) + " painted no window in 30 s", folder);
    x.Pump(1000);
    if (!child.Running())
        Fail(std::string(program.name) + " ended by itself", folder);
    TStart start;
    start.paintedMs = static_cast<double>(painted->ns - child.StartedNs()) / 1e6;
    start.peakMiB = static_cast<double>(child.End()) / 1024.0;
    return start;
}

void Row(const std::string& what, const std::string& a, const std::string& b,
         const std::string& c) {
    std::printf("| %-44s | %-22s | %-22s | %-22s |\n", what.c_str(), a.c_str(), b.c_str(),
                c.c_str());
}

void StartupBench(TXServer& x, const TOptions& options, const fs::path& work) {
    const std::array<TProgram, 3> programs{{{"Lintuvo", options.program},
                                            {"bare QLabel window", LINTUVO_BARE_LABEL_WINDOW},
                                            {"same texts and fonts", LINTUVO_BARE_TEXTS_WINDOW}}};
    std::array<TSamples, 3> painted, peak;
    TSamples paintedRatio[2], peakRatio[2];
    for (int round = 0; round < options.rounds; ++round) {
        std::array<TStart, 3> starts;
        // Each round in another order, so that none always finds the caches as another left them.
        for (int i = 0; i < 3; ++i) {
            const int p = (round + i) % 3;
            starts[p] = StartOnce(x, programs[p], FreshFolder(work, "startup"),
                                  p == 0 ? options.voice : std::string());
        }
        for (int p = 0; p < 3; ++p) {
            painted[p].push_back(starts[p].paintedMs);
            peak[p].push_back(starts[p].peakMiB);
        }
        for (int b = 0; b < 2; ++b) {
            paintedRatio[b].push_back(starts[0].paintedMs / starts[b + 1].paintedMs);
            peakRatio[b].push_back(starts[0].peakMiB / starts[b + 1].peakMiB);
        }
        std::fprintf(stderr, "start-up round %d of %d\n", round + 1, options.rounds);
    }

    std::printf(
        "Start-up: %d rounds of the three programs, in turn; Lintuvo's voice module: %s\n\n",
        options.rounds, options.voice.empty() ? "none" : options.voice.c_str());
    Row("measure (min, median, max)", programs[0].name, programs[1].name, programs[2].name);
    Row(std::string(44, '-'), std::string(22, '-'), std::string(22, '-'), std::string(22, '-'));
    Row("start to whole window painted, ms", Spread(painted[0]), Spread(painted[1]),
        Spread(painted[2]));
    Row("Lintuvo / baseline, same round", "", Spread(paintedRatio[0], "%.2f"),
        Spread(paintedRatio[1], "%.2f"));
    Row("peak resident memory, MiB", Spread(peak[0]), Spread(peak[1]), Spread(peak[2]));
    Row("Lintuvo / baseline, same round", "", Spread(peakRatio[0], "%.2f"),
        Spread(peakRatio[1], "%.2f"));
    std::printf("\n");
}

// What the timing voice module recorded so far: for each text handed over, when the speak entry
// was called, and when the stop entry was called just before it (every Speak stops first).
struct TSpoken {
    std::vector<std::int64_t> speak, stop;
};

TSpoken Spoken(const fs::path& log) {
    TSpoken spoken;
    std::ifstream in(log);
    std::string entry;
    long long ns = 0;
    std::int64_t lastStop = -1;
    while (in >> entry >> ns) {
        if (entry == "stop")
            lastStop = ns;
        if (entry != "speak")
            continue;
        spoken.speak.push_back(ns);
        spoken.stop.push_back(lastStop >= 0 ? lastStop : ns);
        lastStop = -1;
    }
    return spoken;
}

TSpoken WaitForSpoken(TXServer& x, const fs::path& log, size_t count, double seconds, TChild& child,
                      const fs::path& folder) {
    const std::int64_t end = NowNs() + static_cast<std::int64_t>(seconds * 1e9);
    TSpoken spoken = Spoken(log);
    while (spoken.speak.size() < count) {
        if (NowNs() > end || !child.Running())
            Fail("Lintuvo spoke " + std::to_string(spoken.speak.size()) + " texts, not " +
                     std::to_string(count),
                 folder);
        x.Pump(50);
        spoken = Spoken(log);
    }
    return spoken;
}

std::string Three(const TSamples& values) {
    return Format("%.3f, %.3f, %.3f", Percentile(values, 50), Percentile(values, 99),
                  Percentile(values, 100));
}

void BeatBench(TXServer& x, const TOptions& options, const fs::path& work) {
    const fs::path folder = FreshFolder(work, "beat");
    const fs::path log = folder / "timing.log";
    fs::copy_file(LINTUVO_TIMING_VOICE, folder / "govcapi.dll");
    x.Forget();
    TChild child(options.program, folder,
                 {{"LINTUVO_TIMING_LOG", log.string()}, {"LINTUVO_TIMING_FORWARD", options.voice}});
    const auto window = x.WaitForPaintedWindow(30'000);
    if (!window)
        Fail("Lintuvo painted no window in 30 s", folder);
    WaitForSpoken(x, log, 1, 10, child, folder); // the welcome
    x.Pump(1000);
    std::fprintf(stderr, "Lintuvo: counting for %d ticks\n", options.ticks);

    x.WatchArea(window->window, kNumberArea);
    const std::int64_t click = x.Click(window->window, kCountUpX, kPanelY);
    const size_t welcome = 1;
    WaitForSpoken(x, log, welcome + 2, 10, child, folder);
    const TUsage countingStart = child.Usage();
    const std::int64_t countingStartNs = NowNs();
    const TSpoken spoken = WaitForSpoken(x, log, welcome + static_cast<size_t>(options.ticks),
                                         options.ticks * 1.5 + 30, child, folder);
    const TUsage countingEnd = child.Usage();
    const std::int64_t countingEndNs = NowNs();

    x.Click(window->window, kPauseX, kPanelY);
    x.Pump(1000); // what the last tick started ends
    const size_t spokenAtPause = Spoken(log).speak.size();
    std::fprintf(stderr, "Lintuvo: paused for %d s\n", options.pausedSeconds);
    const TUsage pausedStart = child.Usage();
    const std::int64_t pausedStartNs = NowNs();
    x.Pump(options.pausedSeconds * 1000);
    const TUsage pausedEnd = child.Usage();
    const std::int64_t pausedEndNs = NowNs();
    const size_t spokenWhilePaused = Spoken(log).speak.size() - spokenAtPause;
    const double peakMiB = static_cast<double>(child.End()) / 1024.0;

    // Tick k (from 1) is due k intervals after the click. The speak entry is the text handed
    // over, what a listener hears; the stop entry before it is the tick's handler reaching the
    // voice, before the module's own stop has run. Against the grid the first tick lays too.
    TSamples k, late, lateAtStop, afterFirst;
    for (size_t i = welcome; i < spoken.speak.size(); ++i) {
        const double n = static_cast<double>(i - welcome + 1);
        const double due = static_cast<double>(click) + n * kIntervalNs;
        k.push_back(n);
        late.push_back((static_cast<double>(spoken.speak[i]) - due) / 1e6);
        lateAtStop.push_back((static_cast<double>(spoken.stop[i]) - due) / 1e6);
        if (n > 1)
            afterFirst.push_back(std::abs(late.back() - late.front()));
    }
    // Tick to new number: the first damage to the digits after the tick reached the voice (the
    // caption is set first, but painted only once the tick's handler has returned).
    TSamples painted;
    const std::vector<std::int64_t>& damaged = x.AreaDamagedNs();
    for (size_t i = welcome; i < spoken.speak.size(); ++i) {
        const std::int64_t tick = spoken.stop[i];
        const auto after = std::lower_bound(damaged.begin(), damaged.end(), tick);
        if (after != damaged.end() && *after - tick < 1'000'000'000)
            painted.push_back(static_cast<double>(*after - tick) / 1e6);
    }
    const double drift = Slope(k, late) * 1000; // microseconds per tick
    const double countingS = static_cast<double>(countingEndNs - countingStartNs) / 1e9;
    const double pausedS = static_cast<double>(pausedEndNs - pausedStartNs) / 1e9;

    std::printf("Beat: %zu ticks after a click on count up, timed inside the voice module "
                "(forwarding to %s)\n\n",
                late.size(), options.voice.empty() ? "no module" : options.voice.c_str());
    std::printf("| %-56s | %-24s |\n", "measure", "Lintuvo");
    std::printf("| %-56s | %-24s |\n", std::string(56, '-').c_str(), std::string(24, '-').c_str());
    auto row = [](const char* what, const std::string& value) {
        std::printf("| %-56s | %-24s |\n", what, value.c_str());
    };
    row("lateness vs the click's grid, ms (median, p99, max)", Three(late));
    row("earliest tick vs the click's grid, ms", Format("%+.3f", Percentile(late, 0)));
    row("at the module's stop entry, ms (median, p99, max)", Three(lateAtStop));
    row("|error| vs the first tick's grid, ms (median, p99, max)", Three(afterFirst));
    row("drift (least squares), us per tick; over the run, ms",
        Format("%+.2f; %+.3f", drift, drift * static_cast<double>(late.size()) / 1000));
    row("tick to new number painted, ms (median, p99, max)", Three(painted));
    row("ticks whose new number was seen painted",
        Format("%.0f of %.0f", static_cast<double>(painted.size()),
               static_cast<double>(late.size())));
    row("CPU while counting, % of one core",
        Format("%.2f",
               static_cast<double>(countingEnd.cpuNs - countingStart.cpuNs) / 1e7 / countingS));
    row("wake-ups while counting, per second",
        Format("%.2f",
               static_cast<double>(countingEnd.contextSwitches - countingStart.contextSwitches) /
                   countingS));
    row("wake-ups while paused, per second",
        Format("%.2f",
               static_cast<double>(pausedEnd.contextSwitches - pausedStart.contextSwitches) /
                   pausedS));
    row("texts spoken while paused", Format("%.0f", static_cast<double>(spokenWhilePaused)));
    row("peak resident memory, MiB", Format("%.1f", peakMiB));
}

int Usage(const char* self) {
    std::fprintf(stderr,
                 "usage: %s [--rounds N>=1] [--ticks N>=20] [--paused SECONDS] [--program FILE] "
                 "[--voice GOVCAPI_DLL|none] [--only startup|beat]\n",
                 self);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    TOptions options;
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() % 2 != 0)
        return Usage(argv[0]);
    for (size_t i = 0; i < args.size(); i += 2) {
        const std::string value(args[i + 1]);
        if (args[i] == "--rounds")
            options.rounds = std::max(1, std::atoi(value.c_str()));
        else if (args[i] == "--ticks")
            options.ticks = std::max(20, std::atoi(value.c_str()));
        else if (args[i] == "--paused")
            options.pausedSeconds = std::max(1, std::atoi(value.c_str()));
        else if (args[i] == "--program")
            options.program = fs::absolute(value).string();
        else if (args[i] == "--voice")
            options.voice = value == "none" ? std::string() : fs::absolute(value).string();
        else if (args[i] == "--only" && (value == "startup" || value == "beat"))
            (value == "startup" ? options.beat : options.startup) = false;
        else
            return Usage(argv[0]);
    }
    for (const std::string& file : {options.program, options.voice})
        if (!file.empty() && !fs::is_regular_file(file)) {
            std::fprintf(stderr, "WindowBench: no file %s (build it first)\n", file.c_str());
            return 1;
        }

    char pattern[] = "/tmp/lintuvo-window-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::perror("WindowBench: mkdtemp");
        return 1;
    }
    const fs::path work = pattern;
    try {
        TXServer x;
        if (options.startup)
            StartupBench(x, options, work);
        if (options.beat)
            BeatBench(x, options, work);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "WindowBench: %s\n", e.what());
        return 1;
    }
    fs::remove_all(work);
    return 0;
}
