// A fake list of installed voice tokens, each known by its Language attribute ("404", "804;409"),
// listed and opened as SAPI's are.
#pragma once

#include "voice/sapi/Voice.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TFakeVoiceTokens final : public TVoiceTokens {
public:
    // open makes the voice of the token at that index, or null for one that does not open.
    using TOpen = std::function<std::unique_ptr<TVoice>(std::size_t index)>;

    // A language written with a leading '*' is the system's default voice's ("*804").
    TFakeVoiceTokens(std::vector<std::wstring> languages, TOpen open);

    // The index of every Open so far, in order.
    const std::vector<std::size_t>& Opened() const { return opened_; }

    std::vector<TVoiceToken> List() override { return tokens_; }
    std::unique_ptr<TVoice> Open(std::size_t index) override;

private:
    std::vector<TVoiceToken> tokens_;
    TOpen open_;
    std::vector<std::size_t> opened_;
};

// "404,804;409" as a list of tokens' languages: {"404", "804;409"}; "" is no token at all.
std::vector<std::wstring> ParseTokenLanguages(const std::wstring& list);
