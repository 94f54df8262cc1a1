// Speaks "2十1" (or the UTF-8 text given) aloud through the built voice module, loaded by
// TSpeechModule as the program loads it: a check by ear on a machine with sound.
#include "platform/library/posix/DriveC.h"
#include "platform/sysutils/Cp950.h"
#include "speech/SpeechModule.h"

#include <cstdio>
#include <thread>

int main(int argc, char** argv) {
    const std::optional<std::string> text = Utf8ToCp950(argc > 1 ? argv[1] : "2十1");
    if (!text) {
        std::fprintf(stderr, "say-sample: the text has no code page 950 form\n");
        return 2;
    }
    SetDriveCFolder(LINTUVO_VOICE_DRIVE_C);
    TSpeechModule module;
    module.Load();
    if (!module.IsLoaded()) {
        std::fprintf(stderr, "say-sample: no voice module in %s\\going32\n", LINTUVO_VOICE_DRIVE_C);
        return 1;
    }
    module.Speak(*text);
    std::this_thread::sleep_for(
        std::chrono::milliseconds(300 + 150 * static_cast<int>(text->size())));
    module.Unload();
    return 0;
}
