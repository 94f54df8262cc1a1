// Builds the reading text of a number.
#include "core/NumberReading.h"

#include "platform/sysutils/SysUtils.h"

// Tests the largest range first, so each branch relies on the earlier ones having failed; 250
// gives 2 and kHundred, dropping the 50.
std::string NumberReading(std::int32_t n) {
    if (n >= 100)
        return IntToStr(n / 100) + kHundred;
    if (n >= 20) {
        std::string text = IntToStr(n / 10) + kTen;
        if (n % 10 != 0)
            text += IntToStr(n % 10);
        return text;
    }
    if (n >= 10)
        return n == 10 ? std::string(kTen) : kTen + IntToStr(n % 10);
    return IntToStr(n);
}
