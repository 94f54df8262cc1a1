// The fake token list's search.
#include "tests/voice/sapi/FakeVoiceTokens.h"

#include "voice/sapi/VoiceChoice.h"

namespace {

std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator) {
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        // For the last part end is npos, and npos - start still reaches past the text, so substr
        // takes the rest.
        parts.push_back(text.substr(start, end - start));
        if (end == std::wstring::npos)
            return parts;
        start = end + 1;
    }
}

} // namespace

TFakeVoiceTokens::TFakeVoiceTokens(std::vector<std::wstring> languages, TOpen open)
    : languages_(std::move(languages)), open_(std::move(open)) {}

std::unique_ptr<TVoice> TFakeVoiceTokens::OpenFirst(const wchar_t* requiredAttributes) {
    // Noted before the matching, so a search that finds nothing is listed too.
    searches_.push_back(requiredAttributes);
    for (std::size_t i = 0; i < languages_.size(); ++i) {
        // The lowest index wins: with "409,404,404", a search for 404 opens token 1.
        if (MeetsLanguage(languages_[i], requiredAttributes))
            return open_(i);
    }
    return nullptr;
}

std::vector<std::wstring> ParseTokenLanguages(const std::wstring& list) {
    // Split gives one empty part for an empty text, which would count as a token.
    if (list.empty())
        return {};
    return Split(list, L',');
}
