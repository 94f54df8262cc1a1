// The module's own thread, which holds the voice in a COM apartment of its own (multithreaded),
// so that the calling program's threads and their apartments are never touched. The entries post
// to it and return at once; only the newest request is kept.
//
// The thread starts on the first request, never in DllMain. It holds a reference on the module
// and leaves through FreeLibraryAndExitThread once idle, so the module is unmapped only after the
// thread is gone, and no thread is ever joined under the loader lock. The program stops speech
// before it frees the module; the thread then leaves within kIdleAfterStop.
//
// No C++ exception leaves the thread or the entries: a voice that throws (or memory that runs
// out) silences the module until its thread next starts; the requests are still taken.
#pragma once

#include "platform/Windows.h"
#include "voice/sapi/Voice.h"

#include <memory>
#include <optional>
#include <string>

class TSpeechWorker {
public:
    using TVoiceFactory = std::unique_ptr<TVoice> (*)();

    // Idle times after which the thread leaves: after a stop nothing is left to hear; after a
    // speech the voice may still be reading it (a count's beat is 1.5 s, the welcome a few).
    static constexpr DWORD kIdleAfterStop = 2000;
    static constexpr DWORD kIdleAfterSpeech = 10000;

    explicit constexpr TSpeechWorker(TVoiceFactory factory) : factory_(factory) {}
    TSpeechWorker(const TSpeechWorker&) = delete;
    TSpeechWorker& operator=(const TSpeechWorker&) = delete;

    // Replaces whatever is pending: speech purges what the voice is saying before it starts.
    void Speak(std::wstring text) noexcept;
    void Stop() noexcept;

private:
    struct TRequest {
        std::optional<std::wstring> text; // else a purge
    };

    static DWORD WINAPI Run(void* self);
    void Serve(bool com) noexcept;
    void Post(std::optional<std::wstring> text) noexcept;
    bool StartLocked();
    std::optional<TRequest> Next(bool afterSpeech) noexcept;

    TVoiceFactory factory_;
    SRWLOCK lock_ = SRWLOCK_INIT;
    CONDITION_VARIABLE wake_ = CONDITION_VARIABLE_INIT;
    bool running_ = false;
    bool pending_ = false;
    std::optional<std::wstring> text_;
};
