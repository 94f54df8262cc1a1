// The voice module's two entries, as the input method's own module offers them (stdcall,
// exported undecorated: the module is linked with --kill-at). No C++ exception ever leaves them:
// the program is built by another compiler, and one crossing into it ends it.
#include "voice/sapi/SpeechWorker.h"
#include "voice/sapi/SpokenText.h"

namespace {

// Constant-initialised, so nothing runs for it in DllMain; the thread starts on the first call.
constinit TSpeechWorker worker(&MakeVoice);

} // namespace

extern "C" __declspec(dllexport) void WINAPI GOIME_speechText(const char* text) {
    try {
        // A text that does not convert only stops what is being said.
        if (auto spoken = SpokenText(text))
            worker.Speak(std::move(*spoken));
        else
            worker.Stop();
    } catch (...) {
        // Out of memory for the text: what was being said stops all the same.
        worker.Stop();
    }
}

extern "C" __declspec(dllexport) void WINAPI GOIME_stopSpeech() {
    worker.Stop();
}
