// A voice module for the beat benchmark: records when each entry is called (CLOCK_MONOTONIC, on
// entry) to the file named by LINTUVO_TIMING_LOG, one "speak <ns>" or "stop <ns>" line per call,
// then passes the call on to the module named by LINTUVO_TIMING_FORWARD, if any, so that the voice
// runs as in use.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#define VOICE_ENTRY extern "C" __attribute__((visibility("default")))

namespace {

using TSpeak = void (*)(const char*);
using TStop = void (*)();

struct TForward {
    int log = -1;
    void* module = nullptr;
    TSpeak speak = nullptr;
    TStop stop = nullptr;

    TForward() {
        if (const char* path = std::getenv("LINTUVO_TIMING_LOG"))
            log = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (const char* path = std::getenv("LINTUVO_TIMING_FORWARD"); path && *path) {
            module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
            if (module != nullptr) {
                speak = reinterpret_cast<TSpeak>(dlsym(module, "GOIME_speechText"));
                stop = reinterpret_cast<TStop>(dlsym(module, "GOIME_stopSpeech"));
            }
        }
    }
    ~TForward() {
        if (module != nullptr)
            dlclose(module);
        if (log >= 0)
            close(log);
    }
} forward;

// One line, written at once: the benchmark reads the log while the program runs.
void Record(const char* entry) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (forward.log < 0)
        return;
    char line[48];
    const int n = std::snprintf(line, sizeof line, "%s %lld\n", entry,
                                static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec);
    if (write(forward.log, line, static_cast<size_t>(n)) != n)
        std::perror("timing voice module");
}

} // namespace

VOICE_ENTRY void GOIME_speechText(const char* text) {
    Record("speak");
    if (forward.speak != nullptr)
        forward.speak(text);
}

VOICE_ENTRY void GOIME_stopSpeech() {
    Record("stop");
    if (forward.stop != nullptr)
        forward.stop();
}
