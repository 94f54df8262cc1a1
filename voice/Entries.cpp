// The voice module's two entries, as the input method's own module offers them.
#include "voice/ModuleOutput.h"
#include "voice/SelfReference.h"
#include "voice/Speaker.h"

#include <exception>

#define VOICE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Made on the first call; destroyed (its thread stopped and joined) when the library unloads,
// which the speaker's hold puts off while its thread may still be at work. Null while its
// thread cannot start (the process at its limit of threads): the module is silent, and the
// next call tries again.
TSpeaker* Speaker() {
    static TSelfReference self;
    try {
        static TSpeaker speaker(MakeModuleOutput(), &std::chrono::steady_clock::now,
                                [](bool held) { self.Hold(held); });
        return &speaker;
    } catch (const std::exception&) {
        return nullptr;
    }
}

} // namespace

// Nothing escapes an entry: its caller may be no C++ program, and a failure only silences.
VOICE_EXPORT void GOIME_speechText(const char* text) noexcept {
    try {
        if (TSpeaker* speaker = Speaker(); speaker != nullptr && text == nullptr)
            speaker->Stop();
        else if (speaker != nullptr)
            speaker->Speak(text);
    } catch (const std::exception&) {
        // Out of memory for the text: nothing is read.
    }
}

VOICE_EXPORT void GOIME_stopSpeech() noexcept {
    try {
        if (TSpeaker* speaker = Speaker())
            speaker->Stop();
    } catch (const std::exception&) {
        // A mutex that would not lock: nothing was being read that this could stop.
    }
}
