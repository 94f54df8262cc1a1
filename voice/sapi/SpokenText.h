// What the voice is given for a text of the program: UTF-16, with number readings in Chinese
// numerals.
#pragma once

#include <optional>
#include <string>

// The code page 950 text in UTF-16, or nothing when there is nothing to say: a null or empty
// text, or bytes that are not code page 950.
//
// A reading of a number (single digits between 十 and 百, as "2十1" or "1百") has its digits
// written as Chinese numerals: "1百" becomes 一百, which a Chinese voice says yì bǎi by the tone
// rule of 一 (it applies the rule to the character, not to the digit), and 2 before 百 becomes
// 兩, as 200 is said. Other texts, and runs of several digits, are left as they are.
std::optional<std::wstring> SpokenText(const char* cp950);
