// What the library probe adds to the program's start: the probe of the stand-in voice module
// (a process of its own that loads it, looks up both entries and unloads it), from this process
// and from one that holds 256 MiB as a running program holds its libraries and pictures; and
// Load of TSpeechModule in a fresh process, with the probe, beside loading the same file
// without it. The probe's own processor time, which a loaded machine does not stretch, shows
// what it costs an idle one.
#include "bench/speech/Stats.h"
#include "platform/library/Library.h"
#include "platform/library/posix/DriveC.h"
#include "platform/library/posix/LibraryProbe.h"
#include "speech/SpeechModule.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr char kModule[] = "c:\\going32\\govcapi.dll";

// One Load in this fresh process, with or without the probe; prints its time in microseconds.
int FirstOfProcess(bool probed) {
    SetDriveCFolder(LINTUVO_VOICE_DRIVE_C);
    TSpeechModule module;
    HMODULE library = nullptr;
    const auto took = TimeOf([&] {
        if (probed) {
            module.Load();
            return;
        }
        library = LoadLibraryA(kModule);
        if (library != nullptr && GetProcAddress(library, "GOIME_stopSpeech") != nullptr)
            GetProcAddress(library, "GOIME_speechText");
    });
    if (!(probed ? module.IsLoaded() : library != nullptr))
        return 1;
    std::printf("%f\n", std::chrono::duration<double, std::micro>(took).count());
    return 0;
}

// The processor time of the children reaped so far, user and system.
std::chrono::microseconds ChildrenTime() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

void TimeProbes(TTimings& timings, const std::string& folder, int rounds,
                TTimings* processor = nullptr) {
    SetDriveCFolder(folder);
    for (int i = 0; i < rounds; ++i) {
        bool passed = false;
        const auto before = ChildrenTime();
        timings.Add(TimeOf([&] {
            passed = LibraryLoadsInProbe(kModule, {"GOIME_stopSpeech", "GOIME_speechText"});
        }));
        if (processor != nullptr)
            processor->Add(ChildrenTime() - before);
        if (!passed) {
            std::fprintf(stderr, "the probe refused the module in %s\n", folder.c_str());
            std::exit(1);
        }
    }
}

bool TimeFreshLoads(TTimings& timings, const char* mode, int rounds) {
    const std::string child = std::filesystem::read_symlink("/proc/self/exe").string() + " " + mode;
    for (int i = 0; i < rounds; ++i) {
        FILE* pipe = popen(child.c_str(), "r");
        double micros = 0;
        const bool read = pipe != nullptr && std::fscanf(pipe, "%lf", &micros) == 1;
        if (pipe == nullptr || pclose(pipe) != 0 || !read)
            return false;
        timings.Add(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double, std::micro>(micros)));
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--probed") == 0)
        return FirstOfProcess(true);
    if (argc > 1 && std::strcmp(argv[1], "--unprobed") == 0)
        return FirstOfProcess(false);

    TTimings sound, soundProcessor, paced, big, probedLoad, unprobedLoad, bare, bareProcessor;
    TimeProbes(sound, LINTUVO_VOICE_DRIVE_C, 200, &soundProcessor);
    // The machine's own price of a process: the same spawn and wait of one that does nothing.
    SetLibraryProbeProgram("/bin/true");
    TimeProbes(bare, LINTUVO_VOICE_DRIVE_C, 200, &bareProcessor);
    SetLibraryProbeProgram((std::filesystem::read_symlink("/proc/self/exe").parent_path() /
                            LibraryProbeFromProgramFolder())
                               .lexically_normal()
                               .string());
    TimeProbes(paced, LINTUVO_PACED_VOICE_DRIVE_C, 200);
    {
        std::vector<char> held(256u << 20, 1); // touched: resident, as a program's memory is
        TimeProbes(big, LINTUVO_VOICE_DRIVE_C, 200);
        std::printf("(held %zu MiB, last byte %d)\n", held.size() >> 20, held.back());
    }
    if (!TimeFreshLoads(probedLoad, "--probed", 50) ||
        !TimeFreshLoads(unprobedLoad, "--unprobed", 50)) {
        std::fprintf(stderr, "the voice module did not load from %s\n", LINTUVO_VOICE_DRIVE_C);
        return 1;
    }

    TTimings::PrintHeader();
    sound.PrintRow("probe of the stand-in module (ALSA)");
    soundProcessor.PrintRow("  its processor time (user + system)");
    bare.PrintRow("/bin/true in its place (a bare process)");
    bareProcessor.PrintRow("  its processor time (user + system)");
    paced.PrintRow("probe of the stand-in module (paced output)");
    big.PrintRow("probe from a process holding 256 MiB");
    probedLoad.PrintRow("Load in a fresh process, probed");
    unprobedLoad.PrintRow("the same file loaded unprobed, fresh process");
    std::printf("\nWhat the probe adds to start-up (median, probed Load minus unprobed): %.1f us\n",
                probedLoad.Quantile(0.5) - unprobedLoad.Quantile(0.5));
    return 0;
}
