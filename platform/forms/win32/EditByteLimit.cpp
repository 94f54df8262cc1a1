// Fits typed or pasted text into an edit box's code page 950 byte limit.
#include "platform/forms/win32/EditByteLimit.h"

#include "platform/sysutils/Cp950Wide.h"

#include <algorithm>
#include <optional>

namespace {

// Bytes of a text in code page 950, or nothing when a character has no code page 950 form.
std::optional<std::size_t> Cp950Bytes(std::wstring_view text) {
    auto bytes = WideToCp950(text);
    return bytes ? std::optional(bytes->size()) : std::nullopt;
}

bool Within(std::size_t bytes, std::size_t limit) {
    return limit == 0 || bytes <= limit;
}

} // namespace

std::wstring FitToByteLimit(std::wstring_view text, std::size_t selStart, std::size_t selEnd,
                            std::wstring_view typed, std::size_t limit) {
    selEnd = std::min(selEnd, text.size());
    selStart = std::min(selStart, selEnd);
    std::wstring kept(text.substr(0, selStart));
    kept += text.substr(selEnd);
    // What the program put in is code page 950; anything else counts at its widest.
    std::size_t used = Cp950Bytes(kept).value_or(2 * kept.size());

    std::wstring fitting;
    for (wchar_t c : typed) {
        auto bytes = Cp950Bytes(std::wstring_view(&c, 1));
        if (!bytes || !Within(used + *bytes, limit))
            break;
        used += *bytes;
        fitting.push_back(c);
    }
    return fitting;
}

bool FitsByteLimit(std::wstring_view text, std::size_t limit) {
    auto bytes = Cp950Bytes(text);
    return bytes && Within(*bytes, limit);
}
