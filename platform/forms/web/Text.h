// The page's texts are UTF-8 (the DOM's strings); the program's are code page 950.
#pragma once

#include <string>

// The UTF-8 form of a code page 950 text; a byte that is no code page 950 character becomes
// U+FFFD, so the page always shows something in its place.
std::string PageText(const std::string& cp950);
