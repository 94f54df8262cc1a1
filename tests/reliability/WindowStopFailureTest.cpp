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

// The window created as the program creates it, with the throwing module at drive C; what
// escapes the handlers is collected.
class WindowStopFailureTest : public testing::Test {
protected:
    WindowStopFailureTest()
        : installed_(UseDriveC(drive_.Path()) / "going32"), current_(folder_.Path()) {
        fs::create_directories(installed_);
        fs::copy_file(LINTUVO_THROWING_STOP_VOICE_MODULE, installed_ / "govcapi.dll");
        Application.Initialize();
        Application.OnException = [this](TObject*, const Exception& e) {
            shown_.push_back(e.Message());
        };
        Application.CreateForm(Form1);
    }

    ~WindowStopFailureTest() override {
        if (Form1)
            Form1->Free();
        Form1 = nullptr;
        Application.OnException = nullptr;
    }

    TTempFolder drive_;
    fs::path installed_;
    TTempFolder folder_;
    TCurrentDirectory current_;
    std::vector<std::string> shown_;
};

TEST_F(WindowStopFailureTest, DestroyingTheWindowReleasesTheModuleAndShowsTheFailure) {
    ASSERT_TRUE(Form1->Speech.IsLoaded());
    Form1->Show(); // the welcome: stop throws before the speak entry is reached
    Application.ProcessMessages();
    Form1->Free(); // FormDestroy: stop throws, the library goes all the same
    Form1 = nullptr;

    EXPECT_EQ(shown_, (std::vector<std::string>{LINTUVO_STOP_FAILURE, LINTUVO_STOP_FAILURE}));
    EXPECT_EQ(ReadVoiceLog(installed_ / "govcapi.log"),
              (std::vector<TVoiceLogEntry>{
                  {"load", {}}, StopSpeechEntry(), StopSpeechEntry(), {"unload", {}}}));
}

TEST_F(WindowStopFailureTest, ClosingTheWindowClosesItAndShowsTheFailure) {
    Form1->Show();
    Application.ProcessMessages();
    Form1->PanelCount->Click(); // counting, so that the close has a timer to stop
    shown_.clear();

    Form1->Close(); // FormCloseQuery: stop throws
    EXPECT_FALSE(Form1->Showing());
    EXPECT_FALSE(Form1->Timer1->Enabled());
    EXPECT_EQ(shown_, (std::vector<std::string>{LINTUVO_STOP_FAILURE}));
}

} // namespace
