// The real window with a voice module whose stop entry throws: each failure is shown as any
// handler's exception is, closing the window still closes it, and destroying the window releases
// the module without ending the program.
#include "platform/forms/Application.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/fixtures/VoiceLog.h"
#include "ui/Form1.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST(WindowStopFailureTest, DestroyingTheWindowReleasesTheModuleAndShowsTheFailure) {
    TTempFolder drive;
    const fs::path installed = UseDriveC(drive.Path()) / "going32";
    fs::create_directories(installed);
    fs::copy_file(LINTUVO_THROWING_STOP_VOICE_MODULE, installed / "govcapi.dll");
    TTempFolder folder;
    TCurrentDirectory current(folder.Path());

    std::vector<std::string> shown;
    Application.Initialize();
    Application.OnException = [&shown](TObject*, const Exception& e) {
        shown.push_back(e.Message());
    };
    Application.CreateForm(Form1);
    ASSERT_TRUE(Form1->Speech.IsLoaded());
    Form1->Show(); // the welcome: stop throws before the speak entry is reached
    Application.ProcessMessages();
    Form1->Free(); // FormDestroy: stop throws, the library goes all the same
    Form1 = nullptr;
    Application.OnException = nullptr;

    EXPECT_EQ(shown, (std::vector<std::string>{LINTUVO_STOP_FAILURE, LINTUVO_STOP_FAILURE}));
    EXPECT_EQ(ReadVoiceLog(installed / "govcapi.log"),
              (std::vector<TVoiceLogEntry>{
                  {"load", {}}, StopSpeechEntry(), StopSpeechEntry(), {"unload", {}}}));
}

TEST(WindowStopFailureTest, ClosingTheWindowClosesItAndShowsTheFailure) {
    TTempFolder drive;
    const fs::path installed = UseDriveC(drive.Path()) / "going32";
    fs::create_directories(installed);
    fs::copy_file(LINTUVO_THROWING_STOP_VOICE_MODULE, installed / "govcapi.dll");
    TTempFolder folder;
    TCurrentDirectory current(folder.Path());

    std::vector<std::string> shown;
    Application.Initialize();
    Application.OnException = [&shown](TObject*, const Exception& e) {
        shown.push_back(e.Message());
    };
    Application.CreateForm(Form1);
    Form1->Show();
    Application.ProcessMessages();
    Form1->PanelCount->Click(); // counting, so that the close has a timer to stop
    shown.clear();

    Form1->Close(); // FormCloseQuery: stop throws
    EXPECT_FALSE(Form1->Showing());
    EXPECT_FALSE(Form1->Timer1->Enabled());
    EXPECT_EQ(shown, (std::vector<std::string>{LINTUVO_STOP_FAILURE}));
    Form1->Free();
    Form1 = nullptr;
    Application.OnException = nullptr;
}

} // namespace
