// Code page 950 to UTF-16 for the voice, and number readings in Chinese numerals.
#include "voice/sapi/SpokenText.h"

#include "platform/sysutils/Cp950Wide.h"

namespace {

constexpr wchar_t kTen = L'十';
constexpr wchar_t kHundred = L'百';
constexpr wchar_t kNumerals[] = L"零一二三四五六七八九";

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

// Only digits, 十 and 百, with no two digits side by side.
bool IsReading(const std::wstring& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (IsDigit(c)) {
            if (i + 1 < text.size() && IsDigit(text[i + 1]))
                return false;
        } else if (c != kTen && c != kHundred) {
            return false;
        }
    }
    return true;
}

void WriteNumerals(std::wstring& reading) {
    for (std::size_t i = 0; i < reading.size(); ++i) {
        const wchar_t c = reading[i];
        if (!IsDigit(c))
            continue;
        const bool beforeHundred = i + 1 < reading.size() && reading[i + 1] == kHundred;
        reading[i] = c == L'2' && beforeHundred ? L'兩' : kNumerals[c - L'0'];
    }
}

} // namespace

std::optional<std::wstring> SpokenText(const char* cp950) {
    if (cp950 == nullptr || *cp950 == '\0')
        return std::nullopt;
    std::optional<std::wstring> text = Cp950ToWide(cp950);
    if (text && IsReading(*text))
        WriteNumerals(*text);
    return text;
}
