// One user-interface thread dispatches input, so one current time.
#include "platform/forms/InputEventTime.h"

namespace {

std::optional<double> current;

} // namespace

TInputEventScope::TInputEventScope(std::optional<double> eventTime) : outer_(current) {
    current = eventTime;
}

TInputEventScope::~TInputEventScope() {
    current = outer_;
}

std::optional<double> TInputEventScope::Current() {
    return current;
}

double StampTime(std::uint32_t stamp, std::uint32_t counterNow, double now) {
    // Unsigned subtraction is the age across a wrap of the counter.
    const std::uint32_t age = counterNow - stamp;
    return now - static_cast<double>(age);
}
