// The voice module's two entries on the web. The module's own JavaScript (Speech.js, the file
// beside it that its imports name) reads the text from the module's memory and speaks it; both
// return at once.
#define VOICE_EXPORT extern "C" __attribute__((used, visibility("default")))
#define SPEECH_JS(name) __attribute__((import_module("Speech.js"), import_name(#name)))

extern "C" {
SPEECH_JS(lintuvo_speech_speak) void lintuvo_speech_speak(const char* cp950);
SPEECH_JS(lintuvo_speech_cancel) void lintuvo_speech_cancel();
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
