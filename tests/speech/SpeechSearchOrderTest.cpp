// A voice module beside the program and another in the current directory: the one in the
// current directory, whose presence was checked, is the one loaded (Windows would search the
// program's folder first for a bare name).
#include "speech/SpeechModule.h"

#include "tests/fixtures/TempFolder.h"
#include "tests/fixtures/VoiceLog.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

TEST(SpeechSearchOrderTest, TheModuleInTheCurrentDirectoryIsLoadedNotTheOneBesideTheProgram) {
    // This program's folder holds a copy of the logging module, put there by the build.
    const fs::path besideProgram = fs::path(LINTUVO_PROGRAM_FOLDER) / "govcapi.log";
    std::error_code error;
    fs::remove(besideProgram, error);

    TTempFolder drive;
    TTempFolder current;
    const fs::path installed = UseDriveC(drive.Path()) / "going32";
    ASSERT_FALSE(fs::exists(installed / "govcapi.dll"));
    fs::copy_file(LINTUVO_LOGGING_VOICE_MODULE, current.Path() / "govcapi.dll");
    {
        TCurrentDirectory here(current.Path());
        TSpeechModule module;
        module.Load();
        ASSERT_TRUE(module.IsLoaded());
        module.Speak("9");
    }
    EXPECT_EQ(
        ReadVoiceCalls(current.Path() / "govcapi.log"),
        (std::vector<TVoiceLogEntry>{StopSpeechEntry(), SpeechTextEntry("9"), StopSpeechEntry()}));
    EXPECT_FALSE(fs::exists(besideProgram));
}

} // namespace
