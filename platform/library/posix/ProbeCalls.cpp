// The voice module's entries called as the program calls them: no arguments for the stop entry,
// a NUL-terminated text for the speak entry.
#include "platform/library/posix/ProbeCalls.h"

namespace {

using TStopSpeech = void (*)();
using TSpeechText = void (*)(const char* text);

void* Find(const std::vector<TProbeEntry>& entries, std::string_view name) {
    for (const TProbeEntry& entry : entries)
        if (entry.name == name)
            return entry.address;
    return nullptr;
}

template <class TFunction> TFunction As(void* address) {
    return reinterpret_cast<TFunction>(reinterpret_cast<void (*)()>(address));
}

} // namespace

void MakeProbeCalls(const std::vector<TProbeEntry>& entries) {
    void* stop = Find(entries, "GOIME_stopSpeech");
    void* speak = Find(entries, "GOIME_speechText");
    // Without both the program loads nothing, and calls nothing.
    if (stop == nullptr || speak == nullptr)
        return;
    // An exception from an entry is the program's to handle, as it handles it there; what the
    // probe looks for is a fault or a hang.
    try {
        As<TStopSpeech>(stop)();
    } catch (...) {
    }
    try {
        As<TSpeechText>(speak)("");
    } catch (...) {
    }
    try {
        As<TStopSpeech>(stop)();
    } catch (...) {
    }
}
