// How long TSpeechModule's calls take through the built voice module: Load with the module
// present and absent, and Speak and Stop while audio plays on an output paced in real time.
#include "bench/speech/Stats.h"
#include "core/NumberReading.h"
#include "platform/library/posix/DriveC.h"
#include "platform/sysutils/Cp950.h"
#include "speech/SpeechModule.h"

#include <filesystem>
#include <string>
#include <thread>

using namespace std::chrono_literals;

int main() {
    const std::string texts[] = {
        NumberReading(21), Utf8ToCp950("歡迎使用『Vorkasi』提供的『Seframi』數字教學").value()};
    const char* names[] = {"reading of 21", "welcome sentence"};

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

    std::printf("TSpeechModule through the voice module on a paced silent output\n\n");
    TTimings::PrintHeader();
    loadPresent.PrintRow("Load, module present (and Unload after)");
    loadAbsent.PrintRow("Load, module absent");
    for (int t = 0; t < 2; ++t) {
        speak[t].PrintRow((std::string("Speak while playing, ") + names[t]).c_str());
        stop[t].PrintRow((std::string("Stop while playing, ") + names[t]).c_str());
    }
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove(empty);
    return 0;
}
