// The module's voice: the first installed SAPI 5 voice of a Chinese language, as an ISpVoice.
#include "voice/sapi/SapiVoice.h"
#include "voice/sapi/VoiceChoice.h"

#include "platform/Windows.h"

#include <initguid.h> // defines sapi.h's class and interface ids in this file

#include <sapi.h>

#include <vector>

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

// The token's id (its registry path), or empty.
std::wstring IdOf(ISpObjectToken& token) {
    wchar_t* value = nullptr;
    if (FAILED(token.GetId(&value)) || !value)
        return {};
    std::wstring id = value;
    ::CoTaskMemFree(value);
    return id;
}

bool SameId(const std::wstring& a, const std::wstring& b) {
    return !a.empty() && ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The voice token category of SAPI 5 (SPCAT_VOICES), every token of it: the languages are
// judged by VoiceChoice, not by SAPI's search, which wine's passes over (it lists its English
// default voice for any requirement).
class TSapiVoiceTokens final : public TVoiceTokens {
public:
    std::vector<TVoiceToken> List() override {
        tokens_.clear();
        std::vector<TVoiceToken> listed;
        auto category = Create<ISpObjectTokenCategory>(CLSID_SpObjectTokenCategory);
        if (!category || FAILED(category->SetId(SPCAT_VOICES, FALSE)))
            return listed;
        std::wstring defaultId;
        wchar_t* value = nullptr;
        if (SUCCEEDED(category->GetDefaultTokenId(&value)) && value) {
            defaultId = value;
            ::CoTaskMemFree(value);
        }
        IEnumSpObjectTokens* found = nullptr;
        if (category->EnumTokens(nullptr, nullptr, &found) != S_OK || !found)
            return listed;
        TComOwner<IEnumSpObjectTokens> tokens(found);
        for (ISpObjectToken* next = nullptr; tokens->Next(1, &next, nullptr) == S_OK && next;
             next = nullptr) {
            TComOwner<ISpObjectToken> token(next);
            listed.push_back({LanguagesOf(*token), SameId(IdOf(*token), defaultId)});
            tokens_.push_back(std::move(token));
        }
        return listed;
    }

    std::unique_ptr<TVoice> Open(std::size_t index) override {
        if (index >= tokens_.size())
            return nullptr;
        auto voice = Create<ISpVoice>(CLSID_SpVoice);
        if (!voice || FAILED(voice->SetVoice(tokens_[index].get())))
            return nullptr;
        return std::make_unique<TSapiVoice>(std::move(voice));
    }

private:
    std::vector<TComOwner<ISpObjectToken>> tokens_;
};

} // namespace

std::unique_ptr<TVoiceTokens> MakeSapiVoiceTokens() {
    return std::make_unique<TSapiVoiceTokens>();
}

std::unique_ptr<TVoice> MakeVoice() {
    TSapiVoiceTokens tokens;
    return ChooseVoice(tokens);
}
