// The voice module's two entries on the web. The module's own JavaScript (Speech.js, carried in
// the module file) reads the text from memory and speaks it; both return at once.
#define VOICE_EXPORT extern "C" __attribute__((visibility("default")))

// Speech.js.
extern "C" {
void lintuvo_speech_speak(const char* cp950);
void lintuvo_speech_cancel();
}

VOICE_EXPORT void GOIME_speechText(const char* text) {
    if (text == nullptr)
        lintuvo_speech_cancel();
    else
        lintuvo_speech_speak(text);
}

VOICE_EXPORT void GOIME_stopSpeech() {
    lintuvo_speech_cancel();
}
