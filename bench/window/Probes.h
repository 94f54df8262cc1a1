// Measuring points of the window benchmarks: clocks, the process's memory and CPU, and the moment
// a window's first frame is painted.
#pragma once

#include <QObject>
#include <QRect>

#include <cstdint>
#include <functional>

class QWidget;

// Monotonic nanoseconds, comparable between processes (CLOCK_MONOTONIC).
std::int64_t NowNs();

// Peak resident memory of this process so far (VmHWM), in KiB.
long PeakResidentKiB();

struct TUsage {
    std::int64_t cpuNs = 0;   // user + system, every thread
    long contextSwitches = 0; // voluntary + involuntary, every thread: wake-ups and preemptions
};
TUsage ProcessUsage();

// Calls back once, after the first paint of any widget has been handled and the event loop is
// back (the frame has gone to the display), with the time the loop came back.
class TFirstFrameProbe : public QObject {
public:
    explicit TFirstFrameProbe(std::function<void(std::int64_t ns)> onFrame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(std::int64_t)> onFrame_;
    bool seen_ = false;
};

// Calls back after every paint of a widget whose painted area, in its window's coordinates,
// meets `area`, with the time the painting ended.
class TPaintProbe : public QObject {
public:
    TPaintProbe(QRect area, std::function<void(std::int64_t ns)> onPainted);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRect area_;
    std::function<void(std::int64_t)> onPainted_;
};
