// The input method's voice module govcapi.dll, found and bound at run time; every operation does
// nothing while it is not loaded.
#pragma once

#include "platform/library/Library.h"

#include <string>

class TSpeechModule {
public:
    // The voice module's entries, with the Windows API calling convention (the callee removes
    // its arguments); their results are not used.
    using TStopSpeech = void(WINAPI*)();
    using TSpeechText = void(WINAPI*)(const char* text);

    TSpeechModule() = default;
    TSpeechModule(const TSpeechModule&) = delete;
    TSpeechModule& operator=(const TSpeechModule&) = delete;
    // Stops and releases a module still loaded; a failure of its stop entry is dropped, as
    // nothing could show it from here.
    ~TSpeechModule();

    // Loads "c:\going32\govcapi.dll", or else govcapi.dll from the current directory, and binds
    // both entries; leaves the module not loaded when no library loads or an entry is missing.
    // Off Windows a file at either place is loaded only after a probe process loaded it (see
    // LibraryLoadsInProbe); one that fails its probe is passed over as no library.
    void Load();
    // Ends any speech in progress, then hands the code page 950 text to the module, NUL-terminated.
    void Speak(const std::string& text);
    // Ends any speech in progress.
    void Stop();
    // Ends any speech in progress and releases the library; the module is not loaded afterwards,
    // even when the stop entry throws (its message then goes on in a std::runtime_error).
    void Unload();
    bool IsLoaded() const { return library_ != nullptr; }

private:
    HMODULE library_ = nullptr;
    TStopSpeech stopSpeech_ = nullptr;
    TSpeechText speechText_ = nullptr;
};
