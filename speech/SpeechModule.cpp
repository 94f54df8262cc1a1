// Finding, binding and calling the voice module.
#include "speech/SpeechModule.h"

#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

// Where the input method installs its voice module.
constexpr char kInstalledModule[] = "c:\\going32\\govcapi.dll";
constexpr char kModuleName[] = "govcapi.dll";
constexpr char kStopSpeech[] = "GOIME_stopSpeech";
constexpr char kSpeechText[] = "GOIME_speechText";

// A file at either place is loaded only once it is known not to hang or kill the program while
// it loads, its entries are looked up, or it unloads; one that would is passed over as a file
// that is no library.
bool Loadable(const char* fileName) {
    return FileExists(fileName) && LibraryLoadsInProbe(fileName, {kStopSpeech, kSpeechText});
}

} // namespace

TSpeechModule::~TSpeechModule() {
    try {
        Unload();
    } catch (...) {
        // Released all the same; a destructor has no one to pass the failure to.
    }
}

void TSpeechModule::Load() {
    if (IsLoaded())
        return;
    HMODULE library = nullptr;
    if (Loadable(kInstalledModule))
        library = LoadLibraryA(kInstalledModule);
    // A bare name would let the platform's search order pick another file than the one checked
    // (the executable's folder comes first), so the file in the current directory is loaded by
    // its full path.
    if (library == nullptr && Loadable(kModuleName))
        library = LoadLibraryByFullPath(kModuleName);
    if (library == nullptr)
        return;
    const FARPROC stopSpeech = GetProcAddress(library, kStopSpeech);
    const FARPROC speechText = GetProcAddress(library, kSpeechText);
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
    // Not loaded from here on, whatever the stop entry does: nothing calls into it again.
    const HMODULE library = std::exchange(library_, nullptr);
    const TStopSpeech stopSpeech = std::exchange(stopSpeech_, nullptr);
    speechText_ = nullptr;
    std::optional<std::string> failure;
    try {
        stopSpeech();
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "GOIME_stopSpeech failed";
    }
    FreeLibrary(library);
    // The module's exception may be of a type whose code and type information go with the
    // library, so only its message is passed on, in an exception of our own.
    if (failure)
        throw std::runtime_error(*failure);
}
