// GetTickCount and GetMessageTime count the same milliseconds, wrapping every 49.7 days.
#include "platform/forms/win32/MessageTime.h"

#include "platform/forms/InputEventTime.h"

#include "platform/Windows.h"

#include <cstdint>

double TimerClockMs() {
    static const double countsPerMs = [] {
        LARGE_INTEGER frequency{};
        ::QueryPerformanceFrequency(&frequency);
        return static_cast<double>(frequency.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER count{};
    ::QueryPerformanceCounter(&count);
    return static_cast<double>(count.QuadPart) / countsPerMs;
}

double MessageTimeMs() {
    return StampTime(static_cast<std::uint32_t>(::GetMessageTime()),
                     static_cast<std::uint32_t>(::GetTickCount()), TimerClockMs());
}
