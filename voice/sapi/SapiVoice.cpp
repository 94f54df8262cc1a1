// The module's voice: the first installed SAPI 5 voice of a Chinese language, as an ISpVoice.
#include "voice/sapi/SapiVoice.h"
#include "voice/sapi/VoiceChoice.h"

#include "platform/Windows.h"

#include <initguid.h> // defines sapi.h's class and interface ids in this file

#include <sapi.h>

namespace {

struct TRelease {
    void operator()(IUnknown* object) const { object->Release(); }
};
template <class T> using TComOwner = std::unique_ptr<T, TRelease>;

template <class T> TComOwner<T> Create(REFCLSID classId) {
    T* object = nullptr;
    if (FAILED(::CoCreateInstance(classId, nullptr, CLSCTX_ALL, __uuidof(T),
                                  reinterpret_cast<void**>(&object))))
        return nullptr;
    return TComOwner<T>(object);
}

class TSapiVoice final : public TVoice {
public:
    explicit TSapiVoice(TComOwner<ISpVoice> voice) : voice_(std::move(voice)) {}
    ~TSapiVoice() override {
        // Nothing of it may go on sounding once the module has let it go.
        voice_->Speak(nullptr, SPF_PURGEBEFORESPEAK, nullptr);
    }

    long Speak(const wchar_t* text, unsigned long flags) override {
        return voice_->Speak(text, flags, nullptr);
    }

private:
    TComOwner<ISpVoice> voice_;
};

// The token's Language attribute ("404", "804;409"), or empty.
std::wstring LanguagesOf(ISpObjectToken& token) {
    ISpDataKey* opened = nullptr;
    if (FAILED(token.OpenKey(L"Attributes", &opened)) || !opened)
        return {};
    TComOwner<ISpDataKey> attributes(opened);
    wchar_t* value = nullptr;
    if (FAILED(attributes->GetStringValue(L"Language", &value)) || !value)
        return {};
    std::wstring languages = value;
    ::CoTaskMemFree(value);
    return languages;
}

// The voice token category of SAPI 5 (SPCAT_VOICES), searched by required attributes. Each
// token's language is checked here as well: an enumeration that passes over the requirement
// (wine's lists its English default voice for any) must not make an English voice read Chinese.
class TSapiVoiceTokens final : public TVoiceTokens {
public:
    std::unique_ptr<TVoice> OpenFirst(const wchar_t* requiredAttributes) override {
        auto category = Create<ISpObjectTokenCategory>(CLSID_SpObjectTokenCategory);
        if (!category || FAILED(category->SetId(SPCAT_VOICES, FALSE)))
            return nullptr;
        IEnumSpObjectTokens* found = nullptr;
        if (category->EnumTokens(requiredAttributes, nullptr, &found) != S_OK || !found)
            return nullptr;
        TComOwner<IEnumSpObjectTokens> tokens(found);
        TComOwner<ISpObjectToken> token;
        for (ISpObjectToken* next = nullptr; tokens->Next(1, &next, nullptr) == S_OK && next;
             next = nullptr) {
            TComOwner<ISpObjectToken> candidate(next);
            if (MeetsLanguage(LanguagesOf(*candidate), requiredAttributes)) {
                token = std::move(candidate);
                break;
            }
        }
        if (!token)
            return nullptr;
        auto voice = Create<ISpVoice>(CLSID_SpVoice);
        if (!voice || FAILED(voice->SetVoice(token.get())))
            return nullptr;
        return std::make_unique<TSapiVoice>(std::move(voice));
    }
};

} // namespace

std::unique_ptr<TVoiceTokens> MakeSapiVoiceTokens() {
    return std::make_unique<TSapiVoiceTokens>();
}

std::unique_ptr<TVoice> MakeVoice() {
    TSapiVoiceTokens tokens;
    return ChooseVoice(tokens);
}
