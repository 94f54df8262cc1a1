// Tone sandhi of 一 before 百, written in pinyin, which the voice cmn-latn-pinyin reads as given.
#include "voice/SpokenText.h"

namespace {

constexpr std::string_view kHundred = "百";
constexpr std::string_view kOneFourthTone = "yi4";

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::string SpokenText(std::string_view utf8) {
    std::string spoken;
    spoken.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const std::string_view rest = utf8.substr(i);
        // A "1" that is a number of its own: in "11百" the 1 before 百 is read yī, after shí.
        const bool digitOne = rest.starts_with('1') && (i == 0 || !IsDigit(utf8[i - 1]));
        const std::size_t oneLength = digitOne ? 1 : rest.starts_with("一") ? 3 : 0;
        if (oneLength > 0 && rest.substr(oneLength).starts_with(kHundred)) {
            spoken += kOneFourthTone;
            i += oneLength;
            continue;
        }
        spoken += utf8[i];
        ++i;
    }
    return spoken;
}
