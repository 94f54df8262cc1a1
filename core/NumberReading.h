// The text in which the voice reads a number: digits with 十 (ten) and 百 (hundred), code page 950.
#pragma once

#include <cstdint>
#include <string>

// 十, ten, in code page 950.
inline constexpr char kTen[] = "\xA4\x51";
// 百, hundred, in code page 950.
inline constexpr char kHundred[] = "\xA6\xCA";

// 21 reads "2十1", 10 "十", 15 "十5", 40 "4十", 100..199 "1百" (only the hundreds are read);
// numbers below 10, negative ones included, are their plain decimal text.
std::string NumberReading(std::int32_t n);
