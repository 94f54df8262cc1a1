// The real window with the stand-in voice module, on a machine without a sound device (the test
// runs with an ALSA configuration that has none) and on a silent output that takes as long as
// the sound would: speaking returns at once while the audio goes on, and closing the window in
// the middle of a sentence stops it and releases the module.
#include "platform/forms/Application.h"
#include "tests/fixtures/TempFolder.h"
#include "ui/Form1.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

class WindowRealVoiceTest : public testing::TestWithParam<const char*> {};

// Each folder stands for a drive C with the module in going32.
INSTANTIATE_TEST_SUITE_P(Outputs, WindowRealVoiceTest,
                         testing::Values(LINTUVO_VOICE_DRIVE_C, LINTUVO_PACED_VOICE_DRIVE_C));

TEST_P(WindowRealVoiceTest, ClosingWhileItSpeaksStopsItAndEndsCleanly) {
    UseDriveC(GetParam());
    TTempFolder folder;
    TCurrentDirectory current(folder.Path());

    Application.Initialize();
    Application.CreateForm(Form1);
    TForm1& form = *Form1;
    ASSERT_TRUE(form.Speech.IsLoaded());

    // The welcome sentence lasts seconds; handing it over must not.
    TClock::time_point start = TClock::now();
    form.Show();
    EXPECT_LT(TClock::now() - start, 1s);

    // Ticks cut each reading off and start the next, each at once.
    form.PanelCount->Click();
    for (int i = 0; i < 20; ++i) {
        start = TClock::now();
        form.Timer1->Fire();
        EXPECT_LT(TClock::now() - start, 1s) << "tick " << i;
    }
    EXPECT_EQ(form.LabelNumber->Caption(), "20");
    Application.ProcessMessagesUntil([] { return false; }, 200ms);

    // Mid-sentence: the close stops the voice and the destroy lets go of the module, at once.
    form.Timer1->Fire();
    start = TClock::now();
    form.Close();
    form.Free();
    EXPECT_LT(TClock::now() - start, 2s);
    EXPECT_EQ(Application.MainForm(), nullptr);
}

} // namespace
