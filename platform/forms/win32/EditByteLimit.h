// The edit boxes' length limit, counted in code page 950 bytes as the program's texts are, where
// the edit control itself would count UTF-16 units.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The leading part of `typed` that may replace the selection [selStart, selEnd) of `text` in a box
// that holds at most `limit` bytes of code page 950 text (0: no limit). It stops before the first
// character that has no code page 950 form, or that would not fit.
std::wstring FitToByteLimit(std::wstring_view text, std::size_t selStart, std::size_t selEnd,
                            std::wstring_view typed, std::size_t limit);

// Whether a whole text has a code page 950 form of at most `limit` bytes (0: no limit).
bool FitsByteLimit(std::wstring_view text, std::size_t limit);
