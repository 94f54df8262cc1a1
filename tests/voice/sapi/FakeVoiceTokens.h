// A fake list of installed voice tokens, each known by its Language attribute ("404", "804;409"),
// searched as SAPI searches required attributes.
#pragma once

#include "voice/sapi/Voice.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TFakeVoiceTokens final : public TVoiceTokens {
public:
    // open makes the voice of the token at that index.
    using TOpen = std::function<std::unique_ptr<TVoice>(std::size_t index)>;

    TFakeVoiceTokens(std::vector<std::wstring> languages, TOpen open);

    // Every search so far, in order.
    const std::vector<std::wstring>& Searches() const { return searches_; }

    // "Language=404" matches a token whose Language holds 404 among its ';'-separated hex values.
    std::unique_ptr<TVoice> OpenFirst(const wchar_t* requiredAttributes) override;

private:
    std::vector<std::wstring> languages_;
    TOpen open_;
    std::vector<std::wstring> searches_;
};

// "404,804;409" as a list of tokens' languages: {"404", "804;409"}; "" is no token at all.
std::vector<std::wstring> ParseTokenLanguages(const std::wstring& list);
