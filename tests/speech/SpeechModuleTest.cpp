// TSpeechModule against real fixture modules in real folders: where it looks, in which order,
// what it passes, and that it does nothing without a complete module.
#include "speech/SpeechModule.h"

#include "core/NumberReading.h"
#include "platform/sysutils/Cp950.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/fixtures/VoiceLog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

namespace fs = std::filesystem;

namespace {

using TLog = std::vector<TVoiceLogEntry>;

// Loads fixture modules from the installed folder and the current directory and checks what
// reached them. A fixture module writes a log beside itself, so the folder in which a log appears
// tells which module was loaded, and its entries tell the calls and their order. The base fixture
// prepares the two folders; the derived one adds a complete module at the installed place, already
// loaded, for the tests of speaking, stopping and releasing. Files have to be removed between
// placements, because copying onto an existing file throws.
enum class TPlaced { Nothing, LoggingModule, OneEntryModule, NotALibrary, Folder };

const char* Describe(TPlaced placed) {
    switch (placed) {
    case TPlaced::Nothing:
        return "nothing";
    case TPlaced::LoggingModule:
        return "a complete module";
    case TPlaced::OneEntryModule:
        return "a module with one entry";
    case TPlaced::NotALibrary:
        return "a file that is no library";
    case TPlaced::Folder:
        return "a folder";
    }
    // Reached only by a value outside the enumerators, since the cases above return for the five
    // named ones.
    return "?";
}

// The folder must exist and hold no govcapi.dll: neither the copy nor create_directory makes
// missing parents, and the copy does not overwrite.
void Place(TPlaced placed, const fs::path& folder) {
    const fs::path target = folder / "govcapi.dll";
    switch (placed) {
    case TPlaced::Nothing:
        break;
    case TPlaced::LoggingModule:
        fs::copy_file(LINTUVO_LOGGING_VOICE_MODULE, target);
        break;
    case TPlaced::OneEntryModule:
        fs::copy_file(LINTUVO_ONE_ENTRY_VOICE_MODULE, target);
        break;
    case TPlaced::NotALibrary:
        fs::copy_file(LINTUVO_NOT_A_LIBRARY_VOICE_MODULE, target);
        break;
    case TPlaced::Folder:
        fs::create_directory(target);
        break;
    }
}

// "c:\going32" and a current directory of the test's own; on Windows the first is the real one.
class SpeechModuleTest : public testing::Test {
protected:
    SpeechModuleTest()
        : installed_(UseDriveC(drive_.Path()) / "going32"), current_(folders_.Path()) {
        // Leftovers of an earlier run go first, as the installed folder may outlive a test; an old
        // module there would be found before the one in the current directory.
        RemoveModuleFiles(installed_);
        fs::create_directories(installed_);
    }
    ~SpeechModuleTest() override {
        RemoveModuleFiles(installed_);
        std::error_code error;
        fs::remove(installed_, error); // only when empty: on Windows it is the system's own
    }

    static void RemoveModuleFiles(const fs::path& folder) {
        std::error_code error;
        // The target may be a folder, which remove_all takes with its contents; errors are dropped
        // because often there is nothing to remove.
        fs::remove_all(folder / "govcapi.dll", error);
        fs::remove(folder / "govcapi.log", error);
    }

    fs::path InstalledLog() const { return installed_ / "govcapi.log"; }
    fs::path CurrentLog() const { return folders_.Path() / "govcapi.log"; }

    // The order of declaration matters: both temporary folders must exist before installed_ and
    // current_ are made from them, and current_ is destroyed before the folder it points to.
    TTempFolder drive_;
    TTempFolder folders_;
    fs::path installed_;
    TCurrentDirectory current_;
};

TEST_F(SpeechModuleTest, LocationsAreTriedInOrder) {
    enum class TFrom { None, Installed, Current };
    // A row gives what lies at either place and the place whose module must be the one loaded,
    // None when the window of the search ends without one.
    const struct {
        TPlaced installed;
        TPlaced current;
        TFrom from;
    } rows[] = {
        {TPlaced::Nothing, TPlaced::Nothing, TFrom::None},
        {TPlaced::LoggingModule, TPlaced::Nothing, TFrom::Installed},
        {TPlaced::Nothing, TPlaced::LoggingModule, TFrom::Current},
        {TPlaced::LoggingModule, TPlaced::LoggingModule, TFrom::Installed},
        // A library without both entries ends the search where it was found.
        {TPlaced::OneEntryModule, TPlaced::LoggingModule, TFrom::None},
        {TPlaced::OneEntryModule, TPlaced::Nothing, TFrom::None},
        {TPlaced::Nothing, TPlaced::OneEntryModule, TFrom::None},
        // No library at the first location: the current directory is tried.
        {TPlaced::NotALibrary, TPlaced::LoggingModule, TFrom::Current},
        {TPlaced::Folder, TPlaced::LoggingModule, TFrom::Current},
        {TPlaced::NotALibrary, TPlaced::Nothing, TFrom::None},
        {TPlaced::Folder, TPlaced::Nothing, TFrom::None},
        {TPlaced::Nothing, TPlaced::NotALibrary, TFrom::None},
        {TPlaced::Nothing, TPlaced::Folder, TFrom::None},
        {TPlaced::Folder, TPlaced::Folder, TFrom::None},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string("installed: ") + Describe(row.installed) +
                     ", current directory: " + Describe(row.current));
        Place(row.installed, installed_);
        Place(row.current, folders_.Path());
        {
            // The inner scope destroys the module before the logs are read and the files removed,
            // so its destructor would show up in the log if it released anything a second time.
            TSpeechModule module;
            module.Load();
            EXPECT_EQ(module.IsLoaded(), row.from != TFrom::None);
            // These calls are made in rows without a module too, where they must simply do
            // nothing.
            module.Speak("1");
            module.Stop();
            module.Unload();
            EXPECT_FALSE(module.IsLoaded());
        }
        // Speak gives a stop and the text, Stop gives the second stop, Unload the third before the
        // library goes: six entries with the load.
        const TLog used{{"load", {}},      StopSpeechEntry(), SpeechTextEntry("1"),
                        StopSpeechEntry(), StopSpeechEntry(), {"unload", {}}};
        // At most one of the two logs may have entries. Where no module was loaded both must read
        // as empty, also when no log file exists.
        EXPECT_EQ(ReadVoiceLog(InstalledLog()), row.from == TFrom::Installed ? used : TLog{});
        EXPECT_EQ(ReadVoiceLog(CurrentLog()), row.from == TFrom::Current ? used : TLog{});
        RemoveModuleFiles(installed_);
        RemoveModuleFiles(folders_.Path());
    }
}

class LoadedSpeechModuleTest : public SpeechModuleTest {
protected:
    // The base constructor has already made the folder and cleared it, so the copy finds its place
    // free.
    LoadedSpeechModuleTest() {
        Place(TPlaced::LoggingModule, installed_);
        module_.emplace();
        module_->Load();
    }
    // The library is released before the base destructor deletes its file; Windows does not delete
    // the file of a loaded library.
    ~LoadedSpeechModuleTest() override { module_.reset(); }

    // Leaves out the load and unload entries, so that index 0 is the first call made by the test.
    TLog Calls() const { return ReadVoiceCalls(InstalledLog()); }

    // Optional, so that a test can end the module's life with reset() and then read the log.
    std::optional<TSpeechModule> module_;
};

TEST_F(LoadedSpeechModuleTest, EverySpeakStopsThenPassesTheTextWithItsNul) {
    ASSERT_TRUE(module_->IsLoaded());
    const std::string welcome = Utf8ToCp950("歡迎使用『Vorkasi』提供的『Seframi』數字教學").value();
    // The reading of 21 comes first and last, to show that a text spoken before is passed again;
    // the empty text must reach the module as well.
    const std::string texts[] = {NumberReading(21),
                                 "",
                                 NumberReading(100),
                                 NumberReading(0),
                                 NumberReading(15),
                                 "-7",
                                 welcome,
                                 NumberReading(21)};
    TLog expected;
    for (const std::string& text : texts) {
        module_->Speak(text);
        expected.push_back(StopSpeechEntry());
        expected.push_back(SpeechTextEntry(text));
    }
    EXPECT_EQ(Calls(), expected);
    // The exact bytes: "2十1" in code page 950 and its NUL.
    EXPECT_EQ(Calls()[1].bytes, std::string("2\xA4\x51"
                                            "1",
                                            5));
    // Two entries per text put the text of index k at 2k + 1, so entry 3 belongs to the empty one:
    // its NUL alone.
    EXPECT_EQ(Calls()[3].bytes, std::string(1, '\0'));
}

TEST_F(LoadedSpeechModuleTest, StopOnlyStops) {
    module_->Stop();
    module_->Stop();
    EXPECT_EQ(Calls(), (TLog{StopSpeechEntry(), StopSpeechEntry()}));
}

TEST_F(LoadedSpeechModuleTest, UnloadStopsThenFreesOnce) {
    module_->Speak("5");
    module_->Unload();
    EXPECT_FALSE(module_->IsLoaded());
    // Kept as the reference: the log must still equal it after the further calls and the
    // destructor below.
    const TLog afterUnload = ReadVoiceLog(InstalledLog());
    EXPECT_EQ(afterUnload, (TLog{{"load", {}},
                                 StopSpeechEntry(),
                                 SpeechTextEntry("5"),
                                 StopSpeechEntry(),
                                 {"unload", {}}}));
    // Nothing reaches the released module, and the destructor releases nothing again.
    module_->Speak("6");
    module_->Stop();
    module_->Unload();
    module_.reset();
    EXPECT_EQ(ReadVoiceLog(InstalledLog()), afterUnload);
}

TEST_F(LoadedSpeechModuleTest, DestroyingALoadedModuleUnloadsIt) {
    module_.reset();
    EXPECT_EQ(ReadVoiceLog(InstalledLog()),
              (TLog{{"load", {}}, StopSpeechEntry(), {"unload", {}}}));
}

TEST_F(LoadedSpeechModuleTest, ASecondLoadKeepsTheModuleAsItIs) {
    module_->Load();
    EXPECT_TRUE(module_->IsLoaded());
    module_->Stop();
    // A single load entry and no unload: the second Load neither opened the library again nor
    // replaced it.
    EXPECT_EQ(ReadVoiceLog(InstalledLog()), (TLog{{"load", {}}, StopSpeechEntry()}));
}

} // namespace
