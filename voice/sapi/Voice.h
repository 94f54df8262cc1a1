// The few calls the module makes on a speech voice, and how it finds one: SAPI's in the module,
// a recording fake in its tests.
#pragma once

#include <memory>

// One voice, as ISpVoice::Speak sees it: the text (or null) and the SPF_ flags.
class TVoice {
public:
    virtual ~TVoice() = default;
    virtual long Speak(const wchar_t* text, unsigned long flags) = 0;
};

// The installed voices: the first one that has the attributes, opened, or null.
class TVoiceTokens {
public:
    virtual ~TVoiceTokens() = default;
    virtual std::unique_ptr<TVoice> OpenFirst(const wchar_t* requiredAttributes) = 0;
};

// The voice the module speaks with, or null for silence. Called on the module's own thread, with
// COM initialised there.
std::unique_ptr<TVoice> MakeVoice();
