// Whole milliseconds on both sides: the stamp counts them, so the event lies at the stamp itself.
#include "platform/forms/qt/EventTime.h"

#include "platform/forms/InputEventTime.h"

#include <cmath>
#include <cstdint>
#include <ctime>

double MonotonicNowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

double EventTimeMs(const QInputEvent& event) {
    const double now = std::floor(MonotonicNowMs());
    const auto counterNow = static_cast<std::uint32_t>(static_cast<std::uint64_t>(now));
    return StampTime(static_cast<std::uint32_t>(event.timestamp()), counterNow, now);
}
