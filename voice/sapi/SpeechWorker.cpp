// The speaker thread: requests in, ISpVoice::Speak calls out, one at a time.
#include "voice/sapi/SpeechWorker.h"

#include <objbase.h>

namespace {

// The module's flags for SAPI's Speak (sapi.h's SPEAKFLAGS values).
constexpr unsigned long kAsync = 1;
constexpr unsigned long kPurgeBeforeSpeak = 2;
constexpr unsigned long kIsNotXml = 0x10;

class TLockGuard {
public:
    explicit TLockGuard(SRWLOCK& lock) : lock_(lock) { ::AcquireSRWLockExclusive(&lock_); }
    ~TLockGuard() { ::ReleaseSRWLockExclusive(&lock_); }
    TLockGuard(const TLockGuard&) = delete;
    TLockGuard& operator=(const TLockGuard&) = delete;

private:
    SRWLOCK& lock_;
};

} // namespace

void TSpeechWorker::Speak(std::wstring text) noexcept {
    Post(std::move(text));
}

void TSpeechWorker::Stop() noexcept {
    Post(std::nullopt);
}

// Moves the text, never copies it: nothing here allocates or throws.
void TSpeechWorker::Post(std::optional<std::wstring> text) noexcept {
    {
        TLockGuard guard(lock_);
        // Without its thread the module has no voice, and nothing to stop: the program's stop
        // before its first text, or at closing after a long pause, starts nothing.
        if (!running_ && !text)
            return;
        text_ = std::move(text);
        pending_ = true;
        if (!running_ && !StartLocked()) {
            // No thread, no voice: the request is dropped, silently.
            text_.reset();
            pending_ = false;
            return;
        }
    }
    ::WakeConditionVariable(&wake_);
}

bool TSpeechWorker::StartLocked() {
    // The thread's own reference on the module, given back by FreeLibraryAndExitThread.
    HMODULE self = nullptr;
    if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                              reinterpret_cast<LPCWSTR>(&TSpeechWorker::Run), &self))
        return false;
    HANDLE thread = ::CreateThread(nullptr, 0, &TSpeechWorker::Run, this, 0, nullptr);
    if (thread == nullptr) {
        ::FreeLibrary(self);
        return false;
    }
    ::CloseHandle(thread);
    running_ = true;
    return true;
}

std::optional<TSpeechWorker::TRequest> TSpeechWorker::Next(bool afterSpeech) noexcept {
    TLockGuard guard(lock_);
    const DWORD idle = afterSpeech ? kIdleAfterSpeech : kIdleAfterStop;
    const ULONGLONG deadline = ::GetTickCount64() + idle;
    while (!pending_) {
        const ULONGLONG now = ::GetTickCount64();
        if (now >= deadline) {
            // Leaving: the next request starts a new thread.
            running_ = false;
            return std::nullopt;
        }
        ::SleepConditionVariableSRW(&wake_, &lock_, static_cast<DWORD>(deadline - now), 0);
    }
    pending_ = false;
    TRequest request{std::move(text_)};
    text_.reset();
    return request;
}

DWORD WINAPI TSpeechWorker::Run(void* self) {
    auto& worker = *static_cast<TSpeechWorker*>(self);
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                             GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&TSpeechWorker::Run), &module);
    const bool com = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    worker.Serve(com);
    if (com)
        ::CoUninitialize();
    ::FreeLibraryAndExitThread(module, 0);
}

void TSpeechWorker::Serve(bool com) noexcept {
    bool afterSpeech = false;
    try {
        // Without COM or without a Chinese voice the requests are taken and nothing is said.
        std::unique_ptr<TVoice> voice = com ? factory_() : nullptr;
        while (auto request = Next(afterSpeech)) {
            afterSpeech = request->text.has_value();
            if (!voice)
                continue;
            if (request->text)
                voice->Speak(request->text->c_str(), kAsync | kPurgeBeforeSpeak | kIsNotXml);
            else
                voice->Speak(nullptr, kPurgeBeforeSpeak);
        }
        return;
    } catch (...) {
        // The voice is gone with the unwinding; silent from here on.
    }
    while (auto request = Next(afterSpeech))
        afterSpeech = request->text.has_value();
}
