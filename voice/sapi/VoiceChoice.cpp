// Voice choice by language, in the order of kVoiceLanguages.
#include "voice/sapi/VoiceChoice.h"

#include <cwchar>
#include <vector>

std::unique_ptr<TVoice> ChooseVoice(TVoiceTokens& tokens) {
    const std::vector<TVoiceToken> listed = tokens.List();
    for (const auto& rank : kVoiceLanguages) {
        std::vector<std::size_t> candidates; // the default first, then in the system's order
        for (std::size_t i = 0; i < listed.size(); ++i) {
            bool meets = false;
            for (const wchar_t* language : rank)
                meets = meets || (language && MeetsLanguage(listed[i].languages, language));
            if (!meets)
                continue;
            if (listed[i].systemDefault)
                candidates.insert(candidates.begin(), i);
            else
                candidates.push_back(i);
        }
        for (std::size_t index : candidates) {
            if (auto voice = tokens.Open(index))
                return voice;
        }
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
