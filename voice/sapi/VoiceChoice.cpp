// Voice choice by language, in the order of kVoiceLanguages.
#include "voice/sapi/VoiceChoice.h"

#include <cwchar>

std::unique_ptr<TVoice> ChooseVoice(TVoiceTokens& tokens) {
    for (const wchar_t* language : kVoiceLanguages) {
        if (auto voice = tokens.OpenFirst(language))
            return voice;
    }
    return nullptr;
}

bool MeetsLanguage(const std::wstring& tokenLanguages, const std::wstring& requiredAttributes) {
    const std::wstring prefix = L"Language=";
    if (requiredAttributes.rfind(prefix, 0) != 0)
        return true;
    const auto wanted = std::wcstoul(requiredAttributes.c_str() + prefix.size(), nullptr, 16);
    std::size_t start = 0;
    while (start <= tokenLanguages.size()) {
        std::size_t end = tokenLanguages.find(L';', start);
        if (end == std::wstring::npos)
            end = tokenLanguages.size();
        const std::wstring one = tokenLanguages.substr(start, end - start);
        wchar_t* rest = nullptr;
        const auto language = std::wcstoul(one.c_str(), &rest, 16);
        if (!one.empty() && *rest == L'\0' && language == wanted)
            return true;
        start = end + 1;
    }
    return false;
}
