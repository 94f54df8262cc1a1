// Fuzzes StrToIntDef against a hand-written matcher of the two accepted forms, on a heap copy of
// exactly the input's size so that any read past the text is an AddressSanitizer report.
#include "fuzz/FuzzCheck.h"
#include "platform/sysutils/SysUtils.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int HexValue(char c) {
    if (IsDigit(c))
        return c - '0';
    return (c | 0x20) - 'a' + 10;
}

std::string_view WithoutLeadingZeros(std::string_view digits) {
    while (digits.size() > 1 && digits[0] == '0')
        digits.remove_prefix(1);
    return digits;
}

// What the text must give, or nothing when it is not a number.
struct Expected {
    std::int32_t value;
    bool decimal;
    std::string canonical; // for decimal texts: the sign and digits as IntToStr writes them
};

std::optional<Expected> Reference(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    std::string_view rest = text.substr(i);

    std::size_t prefix = 0;
    if (rest.starts_with("0x") || rest.starts_with("0X"))
        prefix = 2;
    else if (rest.starts_with("$") || rest.starts_with("x") || rest.starts_with("X"))
        prefix = 1;
    if (prefix != 0) {
        std::string_view digits = rest.substr(prefix);
        if (digits.empty())
            return std::nullopt;
        for (char c : digits)
            if (!IsHexDigit(c))
                return std::nullopt;
        digits = WithoutLeadingZeros(digits);
        if (digits.size() > 8)
            return std::nullopt;
        std::uint32_t v = 0;
        for (char c : digits)
            v = v * 16 + static_cast<std::uint32_t>(HexValue(c));
        return Expected{static_cast<std::int32_t>(v), false, {}};
    }

    bool negative = false;
    if (rest.starts_with("+") || rest.starts_with("-")) {
        negative = rest[0] == '-';
        rest.remove_prefix(1);
    }
    if (rest.empty())
        return std::nullopt;
    for (char c : rest)
        if (!IsDigit(c))
            return std::nullopt;
    std::string_view digits = WithoutLeadingZeros(rest);
    if (digits.size() > 10)
        return std::nullopt;
    std::int64_t magnitude = 0;
    for (char c : digits)
        magnitude = magnitude * 10 + (c - '0');
    std::int64_t v = negative ? -magnitude : magnitude;
    if (v < INT32_MIN || v > INT32_MAX)
        return std::nullopt;
    std::string canonical = (negative && digits != "0" ? "-" : "") + std::string(digits);
    return Expected{static_cast<std::int32_t>(v), true, canonical};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto copy = std::make_unique<char[]>(size);
    for (std::size_t i = 0; i < size; ++i)
        copy[i] = static_cast<char>(data[i]);
    std::string_view text(copy.get(), size);

    // Two different defaults tell "the text is that number" apart from "not a number".
    std::int32_t withZero = StrToIntDef(text, 0);
    std::int32_t withOther = StrToIntDef(text, 1);
    std::optional<Expected> expected = Reference(text);

    if (!expected) {
        FUZZ_CHECK(withZero == 0);
        FUZZ_CHECK(withOther == 1);
        return 0;
    }
    FUZZ_CHECK(withZero == expected->value);
    FUZZ_CHECK(withOther == expected->value);
    if (expected->decimal)
        FUZZ_CHECK(IntToStr(withZero) == expected->canonical);
    FUZZ_CHECK(StrToIntDef(IntToStr(withZero), 1) == withZero);
    return 0;
}
