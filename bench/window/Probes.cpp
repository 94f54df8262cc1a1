// Measuring points of the window benchmarks.
#include "bench/window/Probes.h"

#include <QEvent>
#include <QPaintEvent>
#include <QTimer>
#include <QWidget>

#include <ctime>
#include <fstream>
#include <string>
#include <sys/resource.h>

// Supplies the clock, the process's own counters and two event filters for the application object.
// A filter runs before the widget gets its event, so at that moment nothing is painted yet. The
// two get past this differently: TFirstFrameProbe waits for the event loop to come round again,
// while TPaintProbe delivers the event itself and reads the clock afterwards.
std::int64_t NowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

long PeakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmHWM:" && status >> value)
            return value;
        // Skips the rest of the line, so that the next word read is a key again.
        status.ignore(1 << 12, '\n');
    }
    return -1;
}

TUsage ProcessUsage() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ns = [](const timeval& t) {
        return std::int64_t{t.tv_sec} * 1'000'000'000 + std::int64_t{t.tv_usec} * 1000;
    };
    // RUSAGE_SELF also includes threads that have already ended.
    return {ns(usage.ru_utime) + ns(usage.ru_stime), usage.ru_nvcsw + usage.ru_nivcsw};
}

TFirstFrameProbe::TFirstFrameProbe(std::function<void(std::int64_t)> onFrame)
    : onFrame_(std::move(onFrame)) {}

bool TFirstFrameProbe::eventFilter(QObject* watched, QEvent* event) {
    // The flag is set at the first paint, not in the callback, so the paints of the other widgets
    // in the same pass start no further timers.
    if (!seen_ && event->type() == QEvent::Paint && watched->isWidgetType()) {
        seen_ = true;
        // A window's widgets are painted and flushed in one pass; the loop comes back after it.
        QTimer::singleShot(0, this, [this] { onFrame_(NowNs()); });
    }
    return QObject::eventFilter(watched, event);
}

TPaintProbe::TPaintProbe(QRect area, std::function<void(std::int64_t)> onPainted)
    : area_(area), onPainted_(std::move(onPainted)) {}

bool TPaintProbe::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Paint || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    const QRect painted = static_cast<QPaintEvent*>(event)->rect();
    // The event's rectangle is relative to the widget. A panel at (0, 381) painting from its own
    // (0, 0) lands at y 381 in the window, below an area that ends at 340, and is passed over.
    const QRect inWindow(widget->mapTo(widget->window(), painted.topLeft()), painted.size());
    if (!inWindow.intersects(area_))
        return QObject::eventFilter(watched, event);
    // Paint now, inside the filter, so the time taken is the time the painting ended.
    static_cast<QObject*>(widget)->event(event);
    onPainted_(NowNs());
    // The widget has had its event; true keeps Qt from delivering it a second time.
    return true;
}
