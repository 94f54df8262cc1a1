// Conversion between the program's code page 950 (Big5) texts and UTF-8, for backends' edges.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The UTF-8 form of a code page 950 text, or nothing when the bytes are not valid code page 950.
std::optional<std::string> Cp950ToUtf8(std::string_view cp950);

// The code page 950 form of a UTF-8 text, or nothing when the text is not valid UTF-8 or holds a
// character that code page 950 cannot represent (never a "?" in its place).
std::optional<std::string> Utf8ToCp950(std::string_view utf8);
