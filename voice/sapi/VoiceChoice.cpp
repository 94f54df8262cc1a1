// Voice choice by language, in the order of kVoiceLanguages.
#include "voice/sapi/VoiceChoice.h"

std::unique_ptr<TVoice> ChooseVoice(TVoiceTokens& tokens) {
    for (const wchar_t* language : kVoiceLanguages) {
        if (auto voice = tokens.OpenFirst(language))
            return voice;
    }
    return nullptr;
}
