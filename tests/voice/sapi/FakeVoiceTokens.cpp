// The fake token list's search.
#include "tests/voice/sapi/FakeVoiceTokens.h"

#include <cwchar>

namespace {

std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator) {
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::wstring::npos)
            return parts;
        start = end + 1;
    }
}

unsigned long Hex(const std::wstring& text) {
    return std::wcstoul(text.c_str(), nullptr, 16);
}

} // namespace

TFakeVoiceTokens::TFakeVoiceTokens(std::vector<std::wstring> languages, TOpen open)
    : languages_(std::move(languages)), open_(std::move(open)) {}

std::unique_ptr<TVoice> TFakeVoiceTokens::OpenFirst(const wchar_t* requiredAttributes) {
    const std::wstring required = requiredAttributes;
    searches_.push_back(required);
    const std::wstring prefix = L"Language=";
    if (required.rfind(prefix, 0) != 0)
        return nullptr;
    const unsigned long wanted = Hex(required.substr(prefix.size()));
    for (std::size_t i = 0; i < languages_.size(); ++i) {
        for (const std::wstring& language : Split(languages_[i], L';')) {
            if (!language.empty() && Hex(language) == wanted)
                return open_(i);
        }
    }
    return nullptr;
}

std::vector<std::wstring> ParseTokenLanguages(const std::wstring& list) {
    if (list.empty())
        return {};
    return Split(list, L',');
}
