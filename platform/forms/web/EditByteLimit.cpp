// Fits typed or pasted text into an edit box's code page 950 byte limit, character by character.
#include "platform/forms/web/EditByteLimit.h"

#include "platform/sysutils/Cp950.h"

namespace {

bool Within(std::size_t bytes, std::size_t limit) {
    return limit == 0 || bytes <= limit;
}

// The length of the UTF-8 sequence that starts with this byte (1 for a stray byte, which then
// fails to convert on its own).
std::size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

} // namespace

std::string FitToByteLimit(std::string_view kept, std::string_view typed, std::size_t limit) {
    // What the program put in is code page 950; anything else counts at its widest.
    auto keptBytes = Utf8ToCp950(kept);
    std::size_t used = keptBytes ? keptBytes->size() : 2 * kept.size();
    std::string fitting;
    for (std::size_t i = 0; i < typed.size();) {
        std::string_view character =
            typed.substr(i, SequenceLength(static_cast<unsigned char>(typed[i])));
        auto bytes = Utf8ToCp950(character);
        if (!bytes || bytes->empty() || !Within(used + bytes->size(), limit))
            break;
        used += bytes->size();
        fitting += character;
        i += character.size();
    }
    return fitting;
}

std::optional<std::string> WithinByteLimit(std::string_view text, std::size_t limit) {
    auto cp950 = Utf8ToCp950(text);
    if (!cp950 || !Within(cp950->size(), limit))
        return std::nullopt;
    return cp950;
}
