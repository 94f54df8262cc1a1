// Which installed voice reads the program's texts.
#pragma once

#include "voice/sapi/Voice.h"

#include <memory>
#include <string>

// The languages the module accepts, in ranks, best first: the Mandarin of Taiwan; then the
// Mandarin of the PRC and of Singapore; then, only where no Mandarin voice exists, the Cantonese
// of Hong Kong and Macao (a Chinese voice still, reading the same characters). The program
// teaches Mandarin; a voice of any other language is never chosen.
inline constexpr const wchar_t* kVoiceLanguages[][2] = {
    {L"Language=404", nullptr},
    {L"Language=804", L"Language=1004"},
    {L"Language=C04", L"Language=1404"},
};

// A voice of the best rank in kVoiceLanguages that has one: within a rank the system's default
// voice, else the first in the system's order; a voice that does not open is passed over. Null
// when none is left. A voice of another language would read the Chinese text as noise, so it is
// never chosen. (SAPI 5 voices are all local: there is no remote voice to rank below them.)
std::unique_ptr<TVoice> ChooseVoice(TVoiceTokens& tokens);

// Whether a token's Language attribute ("404", "804;409": hexadecimal language ids separated by
// ';') names the language of a required attribute such as L"Language=404". A requirement other
// than a language is met by any token.
bool MeetsLanguage(const std::wstring& tokenLanguages, const std::wstring& requiredAttributes);
