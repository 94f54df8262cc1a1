// Finding, binding and calling the voice module.
#include "speech/SpeechModule.h"

namespace {

// Where the input method installs its voice module.
constexpr char kInstalledModule[] = "c:\\going32\\govcapi.dll";
constexpr char kModuleName[] = "govcapi.dll";

} // namespace

void TSpeechModule::Load() {
    if (IsLoaded())
        return;
    HMODULE library = nullptr;
    if (FileExists(kInstalledModule))
        library = LoadLibraryA(kInstalledModule);
    // A bare name would let the platform's search order pick another file than the one checked
    // (the executable's folder comes first), so the file in the current directory is loaded by
    // its full path.
    if (library == nullptr && FileExists(kModuleName))
        library = LoadLibraryByFullPath(kModuleName);
    if (library == nullptr)
        return;
    const FARPROC stopSpeech = GetProcAddress(library, "GOIME_stopSpeech");
    const FARPROC speechText = GetProcAddress(library, "GOIME_speechText");
    if (stopSpeech == nullptr || speechText == nullptr) {
        FreeLibrary(library);
        return;
    }
    library_ = library;
    stopSpeech_ = EntryCast<TStopSpeech>(stopSpeech);
    speechText_ = EntryCast<TSpeechText>(speechText);
}

void TSpeechModule::Speak(const std::string& text) {
    if (!IsLoaded())
        return;
    stopSpeech_();
    speechText_(text.c_str());
}

void TSpeechModule::Stop() {
    if (IsLoaded())
        stopSpeech_();
}

void TSpeechModule::Unload() {
    if (!IsLoaded())
        return;
    stopSpeech_();
    FreeLibrary(library_);
    library_ = nullptr;
    stopSpeech_ = nullptr;
    speechText_ = nullptr;
}
