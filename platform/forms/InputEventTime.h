// When the input event a backend is dispatching happened: a timer enabled by a click keeps the
// click's beat, however late the message loop got to the click. Times are in milliseconds on
// the clock the backend's timers keep.
#pragma once

#include <cstdint>
#include <optional>

// Marks the dispatch of one input event (a press or release that clicks, a key press) for as
// long as it lives; scopes nest, the innermost counts. A scope of none marks a dispatch that no
// input caused (a timer's tick), so that what it enables counts from now.
class TInputEventScope {
public:
    explicit TInputEventScope(std::optional<double> eventTime);
    ~TInputEventScope();
    TInputEventScope(const TInputEventScope&) = delete;
    TInputEventScope& operator=(const TInputEventScope&) = delete;

    // The time of the input event being dispatched; none outside a dispatch.
    static std::optional<double> Current();

private:
    std::optional<double> outer_;
};

// A stamp from a 32-bit millisecond counter that wraps (the X server's time, GetTickCount), on
// another clock's scale: `counterNow` is the counter read now, `now` the other clock read at the
// same moment. The stamp is taken to lie in the past, less than one wrap ago; a stamp from a
// counter that does not follow the clock maps anywhere in that wrap, which the timer's own check
// (TTimerGrid::StartFor) turns away.
double StampTime(std::uint32_t stamp, std::uint32_t counterNow, double now);
