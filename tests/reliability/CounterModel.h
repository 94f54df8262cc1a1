// An independent model of what the window must show and say, written from the counting and
// reading rules (not by calling the program's own classes), for checking long runs against.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

struct TCounterModel {
    std::int64_t Number = 0;
    std::int64_t Step = 1;
    bool Downward = false;

    std::int64_t Tick() {
        if (Downward) {
            Number -= Step;
            if (Number < 0)
                Number += 100;
        } else {
            Number += Step;
            if (Number > 100)
                Number -= 100;
        }
        return Number;
    }

    // Both Enters put the count one step before the start, against the current direction.
    std::int64_t EnterStep(std::int64_t stepValue, std::int64_t startValue) {
        Step = std::clamp<std::int64_t>(stepValue, 1, 50);
        Number = Downward ? startValue + Step : startValue - Step;
        return Step;
    }

    std::int64_t EnterStartNumber(std::int64_t startValue) {
        std::int64_t start = std::clamp<std::int64_t>(startValue, 0, 100);
        Number = Downward ? start + Step : start - Step;
        return start;
    }
};

// The code page 950 text the voice module is handed for a number.
inline std::string ModelReading(std::int64_t n) {
    const std::string ten = "\xA4\x51";
    const std::string hundred = "\xA6\xCA";
    if (n >= 100)
        return std::to_string(n / 100) + hundred;
    if (n >= 20)
        return std::to_string(n / 10) + ten + (n % 10 == 0 ? "" : std::to_string(n % 10));
    if (n >= 10)
        return ten + (n == 10 ? "" : std::to_string(n % 10));
    return std::to_string(n);
}
