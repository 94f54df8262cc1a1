// The voice module's two entries, as the input method's own module offers them.
#include "voice/ModuleOutput.h"
#include "voice/SelfReference.h"
#include "voice/Speaker.h"

#define VOICE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Made on the first call; destroyed (its thread stopped and joined) when the library unloads,
// which the speaker's hold puts off while its thread may still be at work.
TSpeaker& Speaker() {
    static TSelfReference self;
    static TSpeaker speaker(MakeModuleOutput(), &std::chrono::steady_clock::now,
                            [](bool held) { self.Hold(held); });
    return speaker;
}

} // namespace

VOICE_EXPORT void GOIME_speechText(const char* text) {
    if (text == nullptr)
        Speaker().Stop();
    else
        Speaker().Speak(text);
}

VOICE_EXPORT void GOIME_stopSpeech() {
    Speaker().Stop();
}
