// Uninstall.exe, the real one, run under wine from an installation folder of its own with a
// recording stand-in for NSIS's uninstaller beside it: it returns only when that has ended, with
// its exit code, having run it from the Temp folder on the installation in place, so that the
// folder can go. And the command lines it reads and writes, case by case.
#include "app/windows/installer/UninstallCommand.h"
#include "platform/Windows.h"
#include "tests/fixtures/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct ArgumentsCase {
    const wchar_t* commandLine;
    const wchar_t* arguments;
};

class ArgumentsOfTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(ArgumentsOfTest, AreWhatFollowsTheProgramsName) {
    EXPECT_EQ(ArgumentsOf(GetParam().commandLine), GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, ArgumentsOfTest,
    ::testing::Values(ArgumentsCase{L"", L""}, ArgumentsCase{L"Uninstall.exe", L""},
                      ArgumentsCase{L"Uninstall.exe /S", L"/S"},
                      ArgumentsCase{L"\"C:\\Program Files\\Lintuvo\\Uninstall.exe\" /S /AllUsers",
                                    L"/S /AllUsers"},
                      ArgumentsCase{L"\"C:\\a b\\Uninstall.exe\"", L""},
                      ArgumentsCase{L"\"C:\\a b\\Uninstall.exe\"   \t /S ", L"/S "},
                      // As Windows reads a first name: quotes run to the next one, no escaping.
                      ArgumentsCase{L"\"C:\\a\\\"x /S", L"/S"},
                      ArgumentsCase{L"\"unclosed /S", L""},
                      ArgumentsCase{L"C:\\a\\Uninstall.exe\t/CurrentUser", L"/CurrentUser"}));

TEST(InPlaceCommandTest, NamesTheFolderLastUnlessTheArgumentsDo) {
    EXPECT_EQ(InPlaceCommand(L"C:\\T\\Un.exe", L"", L"C:\\Program Files\\Lintuvo"),
              L"\"C:\\T\\Un.exe\" _?=C:\\Program Files\\Lintuvo");
    EXPECT_EQ(InPlaceCommand(L"C:\\T\\Un.exe", L"/S /CurrentUser", L"D:\\L"),
              L"\"C:\\T\\Un.exe\" /S /CurrentUser _?=D:\\L");
    EXPECT_EQ(InPlaceCommand(L"C:\\T\\Un.exe", L"/S _?=C:\\Other", L"D:\\L"),
              L"\"C:\\T\\Un.exe\" /S _?=C:\\Other");
}

TEST(IsSilentTest, IsSlashSAsAWordInThatCase) {
    for (auto [arguments, silent] :
         {std::pair{L"/S", true}, std::pair{L"/CurrentUser /S", true},
          std::pair{L"/S /AllUsers", true}, std::pair{L"\t/S\t", true}, std::pair{L"", false},
          std::pair{L"/s", false}, std::pair{L"/SA", false}, std::pair{L"x/S", false},
          std::pair{L"/CurrentUser", false}, std::pair{L"_?=C:\\a /S", true}})
        EXPECT_EQ(IsSilent(arguments), silent) << fs::path(arguments).string();
}

std::wstring FromUtf8(const std::string& bytes) {
    int size = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()),
                                   nullptr, 0);
    std::wstring text(size, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                        size);
    return text;
}

std::set<fs::path> UninstallFoldersInTemp() {
    std::set<fs::path> found;
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
        if (entry.path().filename().wstring().starts_with(L"~lintuvo-uninstall-"))
            found.insert(entry.path());
    return found;
}

class WaitingUninstallerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A name with a blank and Chinese in it, as a user may choose.
        folder_ = fs::path(temp_.Path().wstring()).make_preferred() / L"Lintuvo 數字";
        fs::create_directory(folder_);
        fs::copy_file(LINTUVO_WAITING_UNINSTALLER, folder_ / L"Uninstall.exe");
        fs::copy_file(LINTUVO_RECORDING_UNINSTALLER, folder_ / L"Uninstall.dat");
        record_ = temp_.Path() / L"record.txt";
        SetEnvironmentVariableW(L"LINTUVO_RECORD", record_.wstring().c_str());
        for (const wchar_t* name : {L"LINTUVO_REMOVE", L"LINTUVO_DELAY_MS", L"LINTUVO_EXIT_CODE"})
            SetEnvironmentVariableW(name, nullptr);
        before_ = UninstallFoldersInTemp();
    }

    // Runs Uninstall.exe from its own folder, as Explorer does, and waits for it.
    DWORD Run(const std::wstring& arguments) {
        std::wstring program = (folder_ / L"Uninstall.exe").wstring();
        std::wstring command = L"\"" + program + L"\" " + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        std::wstring current = folder_.wstring();
        EXPECT_TRUE(CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0,
                                   nullptr, current.c_str(), &startup, &process));
        CloseHandle(process.hThread);
        DWORD code = 0xDEAD;
        if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0)
            TerminateProcess(process.hProcess, code);
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hProcess);
        return code;
    }

    std::vector<std::wstring> Record() {
        std::ifstream file(record_, std::ios::binary);
        std::vector<std::wstring> lines;
        for (std::string line; std::getline(file, line);)
            lines.push_back(FromUtf8(line));
        return lines;
    }

    // What this run left in the Temp folder, removed once looked at (once the program in there,
    // if one still runs, has ended).
    std::set<fs::path> LeftInTemp() {
        std::set<fs::path> left;
        for (const auto& path : UninstallFoldersInTemp())
            if (!before_.contains(path))
                left.insert(path);
        for (const auto& path : left) {
            std::error_code error;
            for (int wait = 0; wait < 300 && (fs::remove_all(path, error), error); ++wait)
                Sleep(100);
            EXPECT_FALSE(error) << path << ": " << error.message();
        }
        return left;
    }

    TTempFolder temp_;
    fs::path folder_;
    fs::path record_;
    std::set<fs::path> before_;
};

TEST_F(WaitingUninstallerTest, RunsACopyOnTheFolderInPlaceAndReturnsItsExitCodeOnceItEnded) {
    SetEnvironmentVariableW(L"LINTUVO_DELAY_MS", L"1000");
    SetEnvironmentVariableW(L"LINTUVO_EXIT_CODE", L"7");
    EXPECT_EQ(Run(L"/S /CurrentUser"), 7u);
    std::vector<std::wstring> record = Record();
    ASSERT_EQ(record.size(), 4u);
    fs::path copy = record[1];
    EXPECT_TRUE(record[0].ends_with(L"\" /S /CurrentUser _?=" + folder_.wstring())) << copy;
    EXPECT_EQ(record[0], L"\"" + copy.wstring() + L"\" /S /CurrentUser _?=" + folder_.wstring());
    EXPECT_EQ(copy.parent_path().parent_path() / L"", fs::temp_directory_path() / L"") << copy;
    // Nothing of it holds the folder: neither its file nor its current folder is there.
    EXPECT_EQ(fs::path(record[2]), copy.parent_path());
    EXPECT_EQ(record[3], L"done");
    // The copy goes with its folder once it has ended; the installation is as it was.
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_EQ(LeftInTemp(), std::set<fs::path>{});
    EXPECT_TRUE(fs::exists(folder_ / L"Uninstall.exe"));
    EXPECT_TRUE(fs::exists(folder_ / L"Uninstall.dat"));
}

TEST_F(WaitingUninstallerTest, TheFolderGoesBeforeItReturnsWhenTheUninstallerMovesItOut) {
    SetEnvironmentVariableW(L"LINTUVO_REMOVE", L"1");
    EXPECT_EQ(Run(L"/S"), 0u);
    std::vector<std::wstring> record = Record();
    ASSERT_EQ(record.size(), 5u);
    EXPECT_EQ(record[3], L"moved 1 deleted 1 removed 1");
    EXPECT_FALSE(fs::exists(folder_));
    // Only its own moved file stays, with the folder it is in: it cannot delete itself.
    fs::path copy = record[1];
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_TRUE(fs::exists(copy.parent_path() / L"Uninstall.exe"));
    EXPECT_EQ(LeftInTemp(), std::set<fs::path>{copy.parent_path()});
}

TEST_F(WaitingUninstallerTest, WhereItCouldNotBeMovedItsCopyRemovesItAndTheFolderOnceItEnded) {
    SetEnvironmentVariableW(L"LINTUVO_REMOVE", L"stay");
    EXPECT_EQ(Run(L"/S"), 0u);
    std::vector<std::wstring> record = Record();
    ASSERT_EQ(record.size(), 5u);
    EXPECT_EQ(record[3], L"moved 0 deleted 1 removed 0");
    // The copy that removes them waits for this one to end; a busy machine may be slow to run it.
    for (int wait = 0; wait < 600 && fs::exists(folder_); ++wait)
        Sleep(100);
    EXPECT_FALSE(fs::exists(folder_));
    fs::path copy = record[1];
    EXPECT_FALSE(fs::exists(copy));
    // The copy that removed them stays in the Temp folder, as the moved one does.
    EXPECT_EQ(LeftInTemp(), std::set<fs::path>{copy.parent_path()});
}

TEST_F(WaitingUninstallerTest, AFolderTheArgumentsNameIsPassedOnAsItIs) {
    EXPECT_EQ(Run(L"/S /AllUsers _?=C:\\Elsewhere"), 0u);
    std::vector<std::wstring> record = Record();
    ASSERT_EQ(record.size(), 4u);
    EXPECT_TRUE(record[0].ends_with(L"\" /S /AllUsers _?=C:\\Elsewhere")) << fs::path(record[0]);
    EXPECT_EQ(LeftInTemp(), std::set<fs::path>{});
}

// What keeps the uninstaller from running ends it with the system's error, the installation as
// it was and nothing left in the Temp folder.
TEST_F(WaitingUninstallerTest, WhatKeepsTheUninstallerFromRunningEndsItWithTheSystemsError) {
    fs::path temp = fs::temp_directory_path();
    struct {
        const char* fault;
        DWORD error;
    } const cases[] = {{"no Uninstall.dat", ERROR_FILE_NOT_FOUND},
                       {"Uninstall.dat no program", ERROR_BAD_EXE_FORMAT},
                       {"no Temp folder", ERROR_PATH_NOT_FOUND}};
    for (const auto& row : cases) {
        std::string fault = row.fault;
        fs::remove(folder_ / L"Uninstall.dat");
        if (fault == "Uninstall.dat no program")
            std::ofstream(folder_ / L"Uninstall.dat") << "not a program\n";
        if (fault == "no Temp folder") {
            fs::copy_file(LINTUVO_RECORDING_UNINSTALLER, folder_ / L"Uninstall.dat");
            SetEnvironmentVariableW(L"TMP", (temp / L"gone" / L"").wstring().c_str());
        }
        EXPECT_EQ(Run(L"/S"), row.error) << fault;
        SetEnvironmentVariableW(L"TMP", temp.wstring().c_str());
        EXPECT_FALSE(fs::exists(record_)) << fault;
        EXPECT_EQ(LeftInTemp(), std::set<fs::path>{}) << fault;
        EXPECT_TRUE(fs::exists(folder_ / L"Uninstall.exe")) << fault;
    }
}

} // namespace
