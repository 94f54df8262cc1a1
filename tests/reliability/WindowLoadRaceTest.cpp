// The voice module disappears between the program's file test and its load (removed in that
// very gap, in front of the C library's dlopen): the window must go on without it, or with the
// module of the next place when there is one there.
#include "platform/forms/Application.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/fixtures/VoiceLog.h"
#include "tests/reliability/LoadRace.h"
#include "ui/Form1.h"

#include <gtest/gtest.h>

#include <string>

namespace fs = std::filesystem;

namespace {

class WindowLoadRaceTest : public testing::Test {
protected:
    WindowLoadRaceTest()
        : installed_(UseDriveC(drive_.Path()) / "going32"), current_(folder_.Path()) {
        fs::create_directories(installed_);
    }

    // Shows the window, counts three ticks up and closes it; returns whether it had a voice.
    bool RunWindow() {
        Application.Initialize();
        Application.CreateForm(Form1);
        TForm1& form = *Form1;
        const bool loaded = form.Speech.IsLoaded();
        form.Show();
        form.PanelCount->Click();
        for (const char* shown : {"1", "2", "3"}) {
            form.Timer1->Fire();
            EXPECT_EQ(form.LabelNumber->Caption(), shown);
        }
        Application.ProcessMessages();
        form.Close();
        form.Free();
        return loaded;
    }

    // The module at `folder` is removed as the program starts to load it.
    void RemoveOnLoad(const fs::path& folder) {
        const fs::path module = folder / "govcapi.dll";
        fs::copy_file(LINTUVO_LOGGING_VOICE_MODULE, module);
        BeforeNextLoadOf("govcapi.dll", [this, module] { removedAtLoad_ = fs::remove(module); });
    }

    TTempFolder drive_;
    TTempFolder folder_;
    fs::path installed_;
    TCurrentDirectory current_;
    bool removedAtLoad_ = false;
};

TEST_F(WindowLoadRaceTest, InstalledModuleGoneAtLoadAndNothingElse) {
    RemoveOnLoad(installed_);
    EXPECT_FALSE(RunWindow());
    EXPECT_TRUE(removedAtLoad_);
    EXPECT_FALSE(fs::exists(installed_ / "govcapi.log"));
}

TEST_F(WindowLoadRaceTest, InstalledModuleGoneAtLoadThenTheCurrentDirectorysIsUsed) {
    RemoveOnLoad(installed_);
    fs::copy_file(LINTUVO_LOGGING_VOICE_MODULE, folder_.Path() / "govcapi.dll");
    EXPECT_TRUE(RunWindow());
    EXPECT_TRUE(removedAtLoad_);
    const std::vector<TVoiceLogEntry> calls = ReadVoiceCalls(folder_.Path() / "govcapi.log");
    ASSERT_EQ(calls.size(), 2u + 6u + 2u); // welcome, three ticks, close and release
    EXPECT_EQ(calls[1], SpeechTextEntry(kWelcome));
    EXPECT_EQ(calls[7], SpeechTextEntry("3"));
}

TEST_F(WindowLoadRaceTest, ModuleInTheCurrentDirectoryGoneAtLoad) {
    RemoveOnLoad(folder_.Path());
    EXPECT_FALSE(RunWindow());
    EXPECT_TRUE(removedAtLoad_);
}

} // namespace
