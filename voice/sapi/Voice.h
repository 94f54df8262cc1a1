// The few calls the module makes on a speech voice, and how it finds one: SAPI's in the module,
// a recording fake in its tests.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// One voice, as ISpVoice::Speak sees it: the text (or null) and the SPF_ flags.
class TVoice {
public:
    virtual ~TVoice() = default;
    virtual long Speak(const wchar_t* text, unsigned long flags) = 0;
};

// An installed voice, before it is opened.
struct TVoiceToken {
    std::wstring languages;     // its Language attribute ("404", "804;409"), empty when it has none
    bool systemDefault = false; // the voice the system speaks with unless a program chooses one
};

// The installed voices: listed, then one of them opened.
class TVoiceTokens {
public:
    virtual ~TVoiceTokens() = default;
    // Every installed voice, in the system's order.
    virtual std::vector<TVoiceToken> List() = 0;
    // The voice at `index` of the last List(), opened, or null when it cannot be.
    virtual std::unique_ptr<TVoice> Open(std::size_t index) = 0;
};

// The voice the module speaks with, or null for silence. Called on the module's own thread, with
// COM initialised there.
std::unique_ptr<TVoice> MakeVoice();
