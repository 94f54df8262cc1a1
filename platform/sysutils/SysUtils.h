// The platform's number/text helpers that the counting logic relies on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Decimal text of a signed 32-bit integer: an optional "-" and digits, no blanks or leading zeros.
std::string IntToStr(std::int32_t value);

// Reads text as an integer, or returns `fallback` when the text is not exactly one of:
//   blanks, an optional "+" or "-", decimal digits (within the signed 32-bit range);
//   blanks, "$", "x", "X", "0x" or "0X", hexadecimal digits (no sign; at most 32 bits, read
//   as two's complement so that 80000000..FFFFFFFF are negative).
// "Blanks" are spaces only, and nothing may follow the digits. The text is code page 950 bytes
// of any length; any other byte simply makes it not a number.
std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback);
