// The beat run shared by Lintuvo's window and the bare one: records each tick and the paint of
// the number after it, counts CPU and wake-ups while counting, then pauses and counts them again,
// and prints everything.
#pragma once

#include "bench/window/Probes.h"

#include <cstdint>
#include <functional>
#include <vector>

class TBeatRecorder {
public:
    // `pause` stops the counting the way the window does; `close` ends the run.
    TBeatRecorder(int ticks, int pausedSeconds, std::function<void()> pause,
                  std::function<void()> close);

    // Around starting the counting.
    void Starting();
    void Started();
    // On the tick's way in, before the window's handler; then after it.
    void TickArrived();
    void TickHandled();
    // The paint probe for the number's area.
    void Painted(std::int64_t ns);

private:
    void Pause();
    void Report();

    int ticks_;
    int pausedSeconds_;
    std::function<void()> pause_;
    std::function<void()> close_;
    std::vector<std::int64_t> tickNs_, paintNs_;
    std::int64_t clickNs_ = 0, startedNs_ = 0, countingStartNs_ = 0, pausedStartNs_ = 0;
    TUsage countingStart_, countingEnd_, pausedStart_, pausedEnd_;
    std::int64_t countingEndNs_ = 0, pausedEndNs_ = 0;
    bool numberPending_ = false;
};
