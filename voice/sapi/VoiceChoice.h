// Which installed voice reads the program's texts.
#pragma once

#include "voice/sapi/Voice.h"

#include <memory>
#include <string>

// The languages the module accepts, best first: Chinese (Taiwan), (Hong Kong), (PRC).
inline constexpr const wchar_t* kVoiceLanguages[] = {L"Language=404", L"Language=C04",
                                                     L"Language=804"};

// The first voice of the first language in kVoiceLanguages that has one; null when none has. A
// voice of another language would read the Chinese text as noise, so it is never chosen.
std::unique_ptr<TVoice> ChooseVoice(TVoiceTokens& tokens);

// Whether a token's Language attribute ("404", "804;409": hexadecimal language ids separated by
// ';') names the language of a required attribute such as L"Language=404". A requirement other
// than a language is met by any token.
bool MeetsLanguage(const std::wstring& tokenLanguages, const std::wstring& requiredAttributes);
