// The real window with a voice module that is not there or not usable, at either place the
// program looks: it must count silently, take Enter, and close cleanly every time.
#include "platform/forms/Application.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/fixtures/VoiceLog.h"
#include "ui/Form1.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Runs the window through a whole life with an unusable govcapi.dll at the first search place, the
// second, or both. The three tests share one table of faults: for a row they lay the fault down,
// take the window from creation to destruction, and wipe the files again. The wipe between rows is
// needed because the copy throws when its target exists, and a leftover would mix two faults. The
// fixture owns the folders and wipes them before and after a test as well.
enum class TFault { Nothing, Folder, ZeroBytes, NotALibrary, OneEntry, ForeignA, ForeignB };

struct TFaultRow {
    const char* Name;
    TFault Fault;
    const char* Source; // the file copied as govcapi.dll, for faults that copy one
};

// Libraries of another system or architecture (paths from the build).
const TFaultRow kFaults[] = {
    {"no module", TFault::Nothing, nullptr},
    {"a folder named govcapi.dll", TFault::Folder, nullptr},
    {"a zero-byte file", TFault::ZeroBytes, nullptr},
    {"a text file", TFault::NotALibrary, LINTUVO_NOT_A_LIBRARY_VOICE_MODULE},
    {"a library with one entry", TFault::OneEntry, LINTUVO_ONE_ENTRY_VOICE_MODULE},
    {LINTUVO_FOREIGN_A_NAME, TFault::ForeignA, LINTUVO_FOREIGN_A_PATH},
    {LINTUVO_FOREIGN_B_NAME, TFault::ForeignB, LINTUVO_FOREIGN_B_PATH},
};

// A failed assertion here leaves only this function: the test is marked as failed, but the caller
// still goes on, with nothing placed. The default branch needs a row with a Source; the first
// three kinds have none and must keep their own cases.
void Place(const TFaultRow& row, const fs::path& folder) {
    const fs::path target = folder / "govcapi.dll";
    switch (row.Fault) {
    case TFault::Nothing:
        break;
    case TFault::Folder:
        fs::create_directories(target);
        break;
    case TFault::ZeroBytes:
        // Opening for output creates the file, and the temporary closes it at the end of the
        // statement.
        std::ofstream(target, std::ios::binary).flush();
        break;
    default:
        ASSERT_TRUE(fs::is_regular_file(row.Source)) << row.Source << " is missing";
        fs::copy_file(row.Source, target);
        break;
    }
}

// Builds the window as the program does, counts both ways, takes both Enters, and closes.
void CountSilentlyAndClose() {
    Application.Initialize();
    Application.CreateForm(Form1);
    TForm1& form = *Form1;
    EXPECT_FALSE(form.Speech.IsLoaded());
    form.Show();
    Application.ProcessMessages();

    form.PanelCount->Click();
    for (const char* shown : {"1", "2", "3"}) {
        form.Timer1->Fire();
        EXPECT_EQ(form.LabelNumber->Caption(), shown);
    }
    form.PanelCCount->Click();
    form.Timer1->Fire();
    EXPECT_EQ(form.LabelNumber->Caption(), "2");
    // One variable serves both key presses, so the second is an Enter only because the first
    // leaves the key at 13.
    char enter = 13;
    // The step is held to at most 50, so 77 is written back as 50; the start number below is held
    // to 100.
    form.EditStep->SetText("77");
    form.EditStep->KeyPress(enter);
    EXPECT_EQ(form.EditStep->Text(), "50");
    form.EditStartNumber->SetText("999");
    form.EditStartNumber->KeyPress(enter);
    EXPECT_EQ(form.EditStartNumber->Text(), "100");
    // The first tick after Enter shows the start number itself, with no step taken: 100, not 50.
    form.Timer1->Fire();
    EXPECT_EQ(form.LabelNumber->Caption(), "100");
    Application.ProcessMessages();

    form.Close();
    EXPECT_FALSE(form.Timer1->Running());
    EXPECT_FALSE(form.Showing());
    form.Free();
    EXPECT_EQ(Application.MainForm(), nullptr);
}

class WindowVoiceFaultTest : public testing::Test {
protected:
    // Members are built in declaration order: drive_ before installed_, whose path comes from it,
    // and folder_ before current_.
    WindowVoiceFaultTest()
        : installed_(UseDriveC(drive_.Path()) / "going32"), current_(folder_.Path()) {
        Clean();
        fs::create_directories(installed_);
    }
    ~WindowVoiceFaultTest() override {
        Clean();
        std::error_code error;
        fs::remove(installed_, error); // only when empty: on Windows it is the system's own
    }

    void Clean() {
        std::error_code error;
        for (const fs::path& folder : {installed_, folder_.Path()}) {
            // One of the faults is a folder of this name, hence remove_all; the error code keeps a
            // missing file from throwing.
            fs::remove_all(folder / "govcapi.dll", error);
            fs::remove(folder / "govcapi.log", error);
        }
    }

    TTempFolder drive_;
    TTempFolder folder_;
    fs::path installed_;
    TCurrentDirectory current_;
};

TEST_F(WindowVoiceFaultTest, AtTheInstalledPlace) {
    for (const TFaultRow& row : kFaults) {
        SCOPED_TRACE(std::string("c:\\going32\\govcapi.dll: ") + row.Name);
        Place(row, installed_);
        CountSilentlyAndClose();
        Clean();
    }
}

TEST_F(WindowVoiceFaultTest, InTheCurrentDirectory) {
    for (const TFaultRow& row : kFaults) {
        SCOPED_TRACE(std::string("govcapi.dll in the current directory: ") + row.Name);
        Place(row, folder_.Path());
        CountSilentlyAndClose();
        Clean();
    }
}

TEST_F(WindowVoiceFaultTest, AtBothPlaces) {
    for (const TFaultRow& row : kFaults) {
        SCOPED_TRACE(std::string("govcapi.dll at both places: ") + row.Name);
        Place(row, installed_);
        Place(row, folder_.Path());
        CountSilentlyAndClose();
        Clean();
    }
}

} // namespace
