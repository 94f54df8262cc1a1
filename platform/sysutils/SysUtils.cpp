// IntToStr and StrToIntDef, portable and free of locale.
#include "SysUtils.h"

#include <algorithm>
#include <charconv>

std::string IntToStr(std::int32_t value) {
    char digits[12];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, end);
}

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::size_t HexPrefixLength(std::string_view s) {
    if (!s.empty() && (s[0] == '$' || s[0] == 'x' || s[0] == 'X'))
        return 1;
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
        return 2;
    return 0;
}

} // namespace

std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback) {
    std::string_view s = text.substr(std::min(text.find_first_not_of(' '), text.size()));

    if (std::size_t prefix = HexPrefixLength(s)) {
        std::string_view digits = s.substr(prefix);
        if (digits.empty())
            return fallback;
        std::uint64_t value = 0;
        for (char c : digits) {
            int d = HexDigit(c);
            if (d < 0)
                return fallback;
            value = value * 16 + static_cast<unsigned>(d);
            if (value > 0xFFFF'FFFFu)
                return fallback;
        }
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }

    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty())
        return fallback;
    // One past the largest magnitude, so that the loop stops early on long digit runs.
    constexpr std::int64_t limit = std::int64_t{1} << 31;
    std::int64_t value = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return fallback;
        value = value * 10 + (c - '0');
        if (value > limit)
            return fallback;
    }
    if (negative)
        return static_cast<std::int32_t>(-value);
    return value < limit ? static_cast<std::int32_t>(value) : fallback;
}
