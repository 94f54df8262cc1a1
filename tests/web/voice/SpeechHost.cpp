// A program for tests in the browser: the program's own TSpeechModule behind functions that a
// page calls, so that the voice modules are found, bound and called exactly as the program
// does, without its window.
#include "speech/SpeechModule.h"

#include <emscripten/emscripten.h>

#include <string>

namespace {

TSpeechModule& Speech() {
    static TSpeechModule speech;
    return speech;
}

int HexDigit(char c) {
    return c <= '9' ? c - '0' : c - 'A' + 10;
}

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int speech_load() {
    Speech().Load();
    return Speech().IsLoaded() ? 1 : 0;
}

// The text as upper-case hex digits, two a byte, so that the page hands over any bytes at all.
EMSCRIPTEN_KEEPALIVE void speech_speak(const char* hex) {
    std::string text;
    for (const char* digit = hex; digit[0] != '\0' && digit[1] != '\0'; digit += 2)
        text += static_cast<char>(HexDigit(digit[0]) * 16 + HexDigit(digit[1]));
    Speech().Speak(text);
}

EMSCRIPTEN_KEEPALIVE void speech_stop() {
    Speech().Stop();
}

EMSCRIPTEN_KEEPALIVE void speech_unload() {
    Speech().Unload();
}

// The library layer alone: 1 when the library at the Windows path loads and has the entry, 0
// when it has not, -1 when it does not load. The library stays loaded.
EMSCRIPTEN_KEEPALIVE int library_entry(const char* path, const char* name) {
    const HMODULE library = LoadLibraryA(path);
    if (library == nullptr)
        return -1;
    return GetProcAddress(library, name) != nullptr ? 1 : 0;
}
}

int main() {
    return 0;
}
