// The voice module's two entries, as the input method's own module offers them (stdcall,
// exported undecorated: the module is linked with --kill-at).
#include "voice/sapi/SpeechWorker.h"
#include "voice/sapi/SpokenText.h"

namespace {

// Constant-initialised, so nothing runs for it in DllMain; the thread starts on the first call.
constinit TSpeechWorker worker(&MakeVoice);

} // namespace

extern "C" __declspec(dllexport) void WINAPI GOIME_speechText(const char* text) {
    // A text that does not convert only stops what is being said.
    if (auto spoken = SpokenText(text))
        worker.Speak(std::move(*spoken));
    else
        worker.Stop();
}

extern "C" __declspec(dllexport) void WINAPI GOIME_stopSpeech() {
    worker.Stop();
}
