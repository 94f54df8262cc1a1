// The fake token list.
#include "tests/voice/sapi/FakeVoiceTokens.h"

namespace {

std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator) {
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        // At the last part end is npos, and npos - start still covers the rest of the text:
        // "404,804;409" gives "404" from 0 to 3, then "804;409" from 4 on.
        parts.push_back(text.substr(start, end - start));
        if (end == std::wstring::npos)
            return parts;
        start = end + 1;
    }
}

} // namespace

TFakeVoiceTokens::TFakeVoiceTokens(std::vector<std::wstring> languages, TOpen open)
    : open_(std::move(open)) {
    for (auto& language : languages) {
        const bool systemDefault = language.starts_with(L'*');
        tokens_.push_back({systemDefault ? language.substr(1) : language, systemDefault});
    }
}

std::unique_ptr<TVoice> TFakeVoiceTokens::Open(std::size_t index) {
    // Recorded before the range check, so an index past the list shows in Opened() too, though
    // open_ is not called for it.
    opened_.push_back(index);
    return index < tokens_.size() ? open_(index) : nullptr;
}

std::vector<std::wstring> ParseTokenLanguages(const std::wstring& list) {
    // Split makes one empty part of an empty text, which would become a token without a language.
    if (list.empty())
        return {};
    return Split(list, L',');
}
