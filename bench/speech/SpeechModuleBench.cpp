// How long TSpeechModule's calls take through the built voice modules: Load with the module
// present and absent; Speak (stop, then speak, as the program calls it) and Stop while audio
// plays on an output paced in real time; and on the sound module, through ALSA to a device that
// writes to /dev/null, the first Speak after Load (which opens the device) and an Unload at once.
#include "bench/speech/Stats.h"
#include "core/NumberReading.h"
#include "platform/library/posix/DriveC.h"
#include "platform/sysutils/Cp950.h"
#include "speech/SpeechModule.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

// The program's own start in a process of its own, where nothing of the module's is loaded yet:
// Load, the welcome as the first Speak, and Unload at once; prints the three times.
int FirstOfProcess(const std::string& welcome) {
    SetDriveCFolder(LINTUVO_VOICE_DRIVE_C);
    TSpeechModule module;
    const auto load = TimeOf([&] { module.Load(); });
    if (!module.IsLoaded())
        return 1;
    const auto speak = TimeOf([&] { module.Speak(welcome); });
    const auto unload = TimeOf([&] { module.Unload(); });
    using std::chrono::duration;
    std::printf("%f %f %f\n", duration<double, std::micro>(load).count(),
                duration<double, std::micro>(speak).count(),
                duration<double, std::micro>(unload).count());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string texts[] = {
        NumberReading(21), Utf8ToCp950("歡迎使用『Vorkasi』提供的『Seframi』數字教學").value()};
    const char* names[] = {"reading of 21", "welcome sentence"};
    // The sound module plays through ALSA's file plugin to /dev/null: a real device open without
    // a sound card, the same on every machine.
    setenv("ALSA_CONFIG_PATH", LINTUVO_FILE_SOUND_CONF, 1);
    unsetenv("LINTUVO_TEST_SOUND_FILE");
    if (argc > 1 && std::strcmp(argv[1], "--first-of-process") == 0)
        return FirstOfProcess(texts[1]);

    TTimings processLoad, processSpeak, processUnload;
    const std::string child =
        std::filesystem::read_symlink("/proc/self/exe").string() + " --first-of-process";
    for (int i = 0; i < 30; ++i) {
        FILE* pipe = popen(child.c_str(), "r");
        double load = 0, speak = 0, unload = 0;
        const bool read =
            pipe != nullptr && std::fscanf(pipe, "%lf %lf %lf", &load, &speak, &unload) == 3;
        if (pipe == nullptr || pclose(pipe) != 0 || !read) {
            std::fprintf(stderr, "the voice module did not load from %s\n", LINTUVO_VOICE_DRIVE_C);
            return 1;
        }
        processLoad.Add(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double, std::micro>(load)));
        processSpeak.Add(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double, std::micro>(speak)));
        processUnload.Add(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double, std::micro>(unload)));
    }

    // The current directory holds no module, so only the first location counts.
    const std::filesystem::path empty =
        std::filesystem::temp_directory_path() / "lintuvo-bench-empty";
    std::filesystem::create_directories(empty);
    std::filesystem::current_path(empty);

    TTimings loadPresent, loadAbsent;
    for (int i = 0; i < 50; ++i) {
        SetDriveCFolder(LINTUVO_PACED_VOICE_DRIVE_C);
        TSpeechModule present;
        loadPresent.Add(TimeOf([&] { present.Load(); }));
        if (!present.IsLoaded()) {
            std::fprintf(stderr, "the voice module did not load from %s\n",
                         LINTUVO_PACED_VOICE_DRIVE_C);
            return 1;
        }
        present.Unload();
        SetDriveCFolder(empty.string());
        TSpeechModule absent;
        loadAbsent.Add(TimeOf([&] { absent.Load(); }));
    }

    // The program's own start: Load, then the welcome as the first Speak; then, in one round in
    // two, the window closed at once (Unload) and in the other a reading later.
    SetDriveCFolder(LINTUVO_VOICE_DRIVE_C);
    TTimings soundLoad, soundFirstSpeak, soundSecondSpeak, soundUnloadAtOnce, soundUnloadLater;
    for (int i = 0; i < 40; ++i) {
        TSpeechModule module;
        soundLoad.Add(TimeOf([&] { module.Load(); }));
        if (!module.IsLoaded()) {
            std::fprintf(stderr, "the voice module did not load from %s\n", LINTUVO_VOICE_DRIVE_C);
            return 1;
        }
        soundFirstSpeak.Add(TimeOf([&] { module.Speak(texts[1]); }));
        if (i % 2 == 0) {
            soundUnloadAtOnce.Add(TimeOf([&] { module.Unload(); }));
            continue;
        }
        std::this_thread::sleep_for(300ms);
        soundSecondSpeak.Add(TimeOf([&] { module.Speak(texts[0]); }));
        std::this_thread::sleep_for(300ms);
        soundUnloadLater.Add(TimeOf([&] { module.Unload(); }));
    }

    SetDriveCFolder(LINTUVO_PACED_VOICE_DRIVE_C);
    TSpeechModule module;
    module.Load();
    module.Speak(texts[1]); // sets espeak-ng up
    std::this_thread::sleep_for(200ms);

    TTimings speak[2], stop[2];
    for (int t = 0; t < 2; ++t) {
        for (int i = 0; i < 300; ++i) {
            // The previous reading is still playing: it is cut off and this one starts.
            speak[t].Add(TimeOf([&] { module.Speak(texts[t]); }));
            std::this_thread::sleep_for(30ms);
        }
        for (int i = 0; i < 300; ++i) {
            module.Speak(texts[t]);
            std::this_thread::sleep_for(30ms);
            stop[t].Add(TimeOf([&] { module.Stop(); }));
        }
    }
    module.Unload();

    std::printf("TSpeechModule through the voice modules (microseconds)\n\n");
    TTimings::PrintHeader();
    processLoad.PrintRow("ALSA, new process: Load");
    processSpeak.PrintRow("ALSA, new process: first Speak, welcome");
    processUnload.PrintRow("ALSA, new process: Unload at once");
    loadPresent.PrintRow("paced: Load, module present (Unload after)");
    loadAbsent.PrintRow("Load, module absent");
    for (int t = 0; t < 2; ++t) {
        speak[t].PrintRow((std::string("paced: Speak while playing, ") + names[t]).c_str());
        stop[t].PrintRow((std::string("paced: Stop while playing, ") + names[t]).c_str());
    }
    soundLoad.PrintRow("ALSA: Load again");
    soundFirstSpeak.PrintRow("ALSA: first Speak after Load, welcome");
    soundUnloadAtOnce.PrintRow("ALSA: Unload right after the first Speak");
    soundSecondSpeak.PrintRow("ALSA: second Speak, 0.3 s later, reading");
    soundUnloadLater.PrintRow("ALSA: Unload 0.3 s after that");
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove(empty);
    return 0;
}
