// The text handed to the synthesiser, with the tones a child hears where espeak-ng's Mandarin
// voice would say them otherwise.
#pragma once

#include <string>
#include <string_view>

// UTF-8 in, UTF-8 out. 一 before 百 (a third tone) takes the fourth tone: "1百" is said yì bǎi.
std::string SpokenText(std::string_view utf8);
