// The beat run shared by Lintuvo's window and the bare one.
#include "bench/window/BeatRecorder.h"

#include <QTimer>

#include <cstdio>
#include <utility>

namespace {

// Collects time stamps during a run and prints them only at its end, so that output does not
// disturb the counting. The caller brackets the start with Starting and Started, and each tick
// with TickArrived and TickHandled; Painted may come at any time between. The last expected tick
// sets off Pause, whose chained timers measure the paused state, print the report and then close
// the run.
void Print(const char* name, std::int64_t value) {
    std::printf("%s %lld\n", name, static_cast<long long>(value));
}

} // namespace

TBeatRecorder::TBeatRecorder(int ticks, int pausedSeconds, std::function<void()> pause,
                             std::function<void()> close)
    : ticks_(ticks), pausedSeconds_(pausedSeconds), pause_(std::move(pause)),
      close_(std::move(close)) {
    // Room for the whole run up front, so that no reallocation falls into the measured ticks.
    tickNs_.reserve(static_cast<size_t>(ticks));
    paintNs_.reserve(static_cast<size_t>(ticks));
}

void TBeatRecorder::Starting() {
    clickNs_ = NowNs();
}

void TBeatRecorder::Started() {
    startedNs_ = NowNs();
}

void TBeatRecorder::TickArrived() {
    tickNs_.push_back(NowNs());
}

void TBeatRecorder::TickHandled() {
    // Only the first matching paint after a tick counts. If two ticks pass without a paint between
    // them they share one, so there can be fewer paint times than ticks.
    numberPending_ = true;
    if (tickNs_.size() == 2) { // from the second tick on, the counting state is steady
        countingStart_ = ProcessUsage();
        countingStartNs_ = tickNs_.back();
    }
    // Equality makes this fire once, even if further ticks arrive. The zero timer lets the tick's
    // handler return before the counting is stopped.
    if (static_cast<int>(tickNs_.size()) == ticks_)
        QTimer::singleShot(0, [this] { Pause(); });
}

void TBeatRecorder::Painted(std::int64_t ns) {
    if (numberPending_) {
        paintNs_.push_back(ns);
        numberPending_ = false;
    }
}

void TBeatRecorder::Pause() {
    countingEnd_ = ProcessUsage();
    // The span ends at the last tick's arrival, not at the present time, so it holds whole
    // intervals: with 62 ticks, from the 2nd to the 62nd, it is 60 intervals.
    countingEndNs_ = tickNs_.back();
    pause_();
    // A moment for what the last tick started (painting, speech) to settle.
    QTimer::singleShot(1000, [this] {
        pausedStart_ = ProcessUsage();
        pausedStartNs_ = NowNs();
        // The timer may run somewhat early or late, so the real length is taken from the clock on
        // both sides and printed as paused_ns.
        QTimer::singleShot(pausedSeconds_ * 1000, [this] {
            pausedEnd_ = ProcessUsage();
            pausedEndNs_ = NowNs();
            // The results go out before close_, which ends the run.
            Report();
            close_();
        });
    });
}

void TBeatRecorder::Report() {
    Print("click_ns", clickNs_);
    Print("started_ns", startedNs_);
    for (auto t : tickNs_)
        Print("tick_ns", t);
    for (auto t : paintNs_)
        Print("paint_ns", t);
    // Each total comes with the length of its span, so a reader can form rates: 45,000,000 ns of
    // CPU over 90,000,000,000 ns is 0.05 % of one core.
    Print("counting_ns", countingEndNs_ - countingStartNs_);
    Print("counting_cpu_ns", countingEnd_.cpuNs - countingStart_.cpuNs);
    Print("counting_switches", countingEnd_.contextSwitches - countingStart_.contextSwitches);
    Print("paused_ns", pausedEndNs_ - pausedStartNs_);
    Print("paused_cpu_ns", pausedEnd_.cpuNs - pausedStart_.cpuNs);
    Print("paused_switches", pausedEnd_.contextSwitches - pausedStart_.contextSwitches);
}
