// Code page 950 to and from UTF-16, for the Windows backend's W functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The UTF-16 form of a code page 950 text, or nothing when the bytes are not valid code page 950.
std::optional<std::wstring> Cp950ToWide(std::string_view cp950);

// The code page 950 form of a UTF-16 text, or nothing when a character has no code page 950 form.
std::optional<std::string> WideToCp950(std::wstring_view wide);
