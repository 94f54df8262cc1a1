// How long the SAPI voice module's entries take, called as the program calls them (stop, then
// speak a reading), through the built DLL: with the fake voice, with the fake voice busy inside
// Speak, and with SAPI's own voices. Prints a table in microseconds.
// Usage: SapiEntriesBench FAKE_VOICE_MODULE SAPI_VOICE_MODULE [CALLS]
#include "core/NumberReading.h"
#include "platform/Windows.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using TSpeechText = void(WINAPI*)(const char*);
using TStopSpeech = void(WINAPI*)();

class TTimings {
public:
    void Add(double micros) { micros_.push_back(micros); }
    double Quantile(double q) {
        std::sort(micros_.begin(), micros_.end());
        const auto rank =
            static_cast<std::size_t>(q * static_cast<double>(micros_.size() - 1) + 0.5);
        return micros_[rank];
    }
    void PrintRow(const char* what) {
        std::printf("| %-40s | %5zu | %8.1f | %8.1f | %8.1f | %8.1f |\n", what, micros_.size(),
                    Quantile(0.5), Quantile(0.9), Quantile(0.99), Quantile(1.0));
    }

private:
    std::vector<double> micros_;
};

double Now() {
    static const double perMicro = [] {
        LARGE_INTEGER frequency;
        ::QueryPerformanceFrequency(&frequency);
        return static_cast<double>(frequency.QuadPart) / 1e6;
    }();
    LARGE_INTEGER count;
    ::QueryPerformanceCounter(&count);
    return static_cast<double>(count.QuadPart) / perMicro;
}

// A copy of the module in a folder of its own, so that each run loads it afresh. A busy voice is
// let go through `release` once the module has been freed.
void Measure(const char* what, const std::filesystem::path& source, int calls,
             HANDLE release = nullptr) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("lintuvo-sapi-bench-" + std::to_string(::GetCurrentProcessId()) + "-" +
                         std::to_string(::GetTickCount64()));
    std::filesystem::create_directories(folder);
    const auto module = folder / "govcapi.dll";
    std::filesystem::copy_file(source, module);

    HMODULE library = ::LoadLibraryW(module.c_str());
    if (library == nullptr) {
        std::fprintf(stderr, "cannot load %s\n", source.string().c_str());
        std::exit(1);
    }
    auto speak = reinterpret_cast<TSpeechText>(
        reinterpret_cast<void*>(::GetProcAddress(library, "GOIME_speechText")));
    auto stop = reinterpret_cast<TStopSpeech>(
        reinterpret_cast<void*>(::GetProcAddress(library, "GOIME_stopSpeech")));
    TTimings first, stops, speaks;
    for (int i = 0; i < calls; ++i) {
        const std::string text = NumberReading(i % 101);
        const double start = Now();
        stop();
        const double stopped = Now();
        speak(text.c_str());
        const double spoken = Now();
        if (i == 0) {
            first.Add(spoken - start); // starts the module's thread
        } else {
            stops.Add(stopped - start);
            speaks.Add(spoken - stopped);
        }
        ::Sleep(1); // time for the module's thread to hand the text to the voice
    }
    stop();
    ::FreeLibrary(library);
    if (release != nullptr)
        ::SetEvent(release);

    const std::string name = what;
    first.PrintRow((name + ": first stop and speak").c_str());
    stops.PrintRow((name + ": stop").c_str());
    speaks.PrintRow((name + ": speak").c_str());

    // The module leaves once idle; its copy can go then.
    for (int wait = 0; wait < 300 && ::GetModuleHandleW(module.c_str()) != nullptr; ++wait)
        ::Sleep(100);
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FAKE_VOICE_MODULE SAPI_VOICE_MODULE [CALLS]\n", argv[0]);
        return 2;
    }
    const int calls = argc > 3 ? std::max(2, std::atoi(argv[3])) : 2000;
    std::printf("| %-40s | %5s | %8s | %8s | %8s | %8s |\n", "entry (microseconds)", "n", "median",
                "p90", "p99", "max");
    std::printf("|------------------------------------------|-------|----------|----------|--------"
                "--|----------|\n");

    ::SetEnvironmentVariableW(L"LINTUVO_FAKE_VOICE_TOKENS", L"404");
    Measure("fake voice", argv[1], calls);

    // A voice that holds its first text for the whole run: every call meets a busy thread.
    const std::wstring gateName =
        L"lintuvo-sapi-bench-gate-" + std::to_wstring(::GetCurrentProcessId());
    HANDLE gate = ::CreateEventW(nullptr, TRUE, FALSE, gateName.c_str());
    ::SetEnvironmentVariableW(L"LINTUVO_FAKE_VOICE_GATE", gateName.c_str());
    Measure("fake voice, busy", argv[1], calls, gate);
    ::SetEnvironmentVariableW(L"LINTUVO_FAKE_VOICE_GATE", nullptr);
    ::CloseHandle(gate);

    Measure("SAPI's voices", argv[2], calls);
    return 0;
}
