// The counting rules. Arithmetic wraps like the 32-bit integers the window's boxes can carry in.
#include "core/Counter.h"

#include "platform/sysutils/SysUtils.h"

#include <algorithm>

namespace {

constexpr std::int32_t kWrap = 100;
constexpr std::int32_t kMinStep = 1;
constexpr std::int32_t kMaxStep = 50;
constexpr std::int32_t kMinStart = 0;
constexpr std::int32_t kMaxStart = 100;

// A start text may hold any 32-bit value, so keep the sum defined instead of overflowing.
std::int32_t Add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

} // namespace

void TCounter::SetDownward(bool downward) { Downward = downward; }

std::int32_t TCounter::Tick() {
    if (Downward) {
        Number = Add(Number, -Step);
        if (Number < 0)
            Number = Add(Number, kWrap);
    } else {
        Number = Add(Number, Step);
        if (Number > kWrap)
            Number = Add(Number, -kWrap);
    }
    return Number;
}

std::int32_t TCounter::EnterStep(std::string_view stepText, std::string_view startText) {
    Step = std::clamp(StrToIntDef(stepText, 0), kMinStep, kMaxStep);
    StartBefore(StrToIntDef(startText, 0));
    return Step;
}

std::int32_t TCounter::EnterStartNumber(std::string_view startText) {
    std::int32_t start = std::clamp(StrToIntDef(startText, 0), kMinStart, kMaxStart);
    StartBefore(start);
    return start;
}

void TCounter::StartBefore(std::int32_t start) {
    Number = Downward ? Add(start, Step) : Add(start, -Step);
}
