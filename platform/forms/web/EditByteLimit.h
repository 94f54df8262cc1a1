// The edit boxes' length limit, counted in code page 950 bytes as the program's texts are, where
// the page's <input> would count UTF-16 units. The texts here are the page's: UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The leading part of `typed` that may join `kept` (the box's text without its selection) in a
// box that holds at most `limit` bytes of code page 950 text (0: no limit). It stops before the
// first character that has no code page 950 form, or that would not fit.
std::string FitToByteLimit(std::string_view kept, std::string_view typed, std::size_t limit);

// The code page 950 form of a whole text when it has one of at most `limit` bytes (0: no limit).
std::optional<std::string> WithinByteLimit(std::string_view text, std::size_t limit);
