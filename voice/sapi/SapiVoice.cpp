// The module's voice: the first installed SAPI 5 voice of a Chinese language, as an ISpVoice.
#include "voice/sapi/VoiceChoice.h"

#include "platform/Windows.h"

#include <initguid.h> // defines sapi.h's class and interface ids in this file

#include <sapi.h>

namespace {

struct TRelease {
    void operator()(IUnknown* object) const { object->Release(); }
};
template <class T>
using TComOwner = std::unique_ptr<T, TRelease>;

template <class T>
TComOwner<T> Create(REFCLSID classId) {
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

// The voice token category of SAPI 5 (SPCAT_VOICES), searched by required attributes.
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
        ISpObjectToken* first = nullptr;
        if (tokens->Next(1, &first, nullptr) != S_OK || !first)
            return nullptr;
        TComOwner<ISpObjectToken> token(first);
        auto voice = Create<ISpVoice>(CLSID_SpVoice);
        if (!voice || FAILED(voice->SetVoice(token.get())))
            return nullptr;
        return std::make_unique<TSapiVoice>(std::move(voice));
    }
};

} // namespace

std::unique_ptr<TVoice> MakeVoice() {
    TSapiVoiceTokens tokens;
    return ChooseVoice(tokens);
}
