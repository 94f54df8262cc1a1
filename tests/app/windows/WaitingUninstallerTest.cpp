// Uninstall.exe, the real one, run under wine from an installation folder of its own with a
// recording stand-in for NSIS's uninstaller beside it: it returns only when that has ended, with
// its exit code, having run it from the Temp folder on the installation in place, so that the
// folder can go; only for the installation it stands in, which the entry among the installed
// programs names, and with a copy folder of the user's whatever the Temp folder is. And the
// command lines it reads and writes, case by case.
#include "app/windows/installer/UninstallCommand.h"
#include "platform/Windows.h"
#include "tests/fixtures/TempFolder.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <filesystem>
#include <fstream>
#include <optional>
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

struct ParseCase {
    const wchar_t* arguments;
    std::optional<TUninstallArguments> parsed;
};

class ParseUninstallArgumentsTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseUninstallArgumentsTest, TakesItsOwnSwitchesAndAFolderLastOnly) {
    EXPECT_EQ(ParseUninstallArguments(GetParam().arguments), GetParam().parsed)
        << fs::path(GetParam().arguments).string();
}

using TArgs = TUninstallArguments;
INSTANTIATE_TEST_SUITE_P(
    CommandLines, ParseUninstallArgumentsTest,
    ::testing::Values(
        ParseCase{L"", TArgs{}}, ParseCase{L"/S", TArgs{true, TScope::Either, L""}},
        ParseCase{L"  /S\t/AllUsers ", TArgs{true, TScope::AllUsers, L""}},
        ParseCase{L"/CurrentUser", TArgs{false, TScope::CurrentUser, L""}},
        ParseCase{L"/S /CurrentUser _?=C:\\a b\\Lintuvo",
                  TArgs{true, TScope::CurrentUser, L"C:\\a b\\Lintuvo"}},
        ParseCase{L"_?=C:\\L /S", TArgs{false, TScope::Either, L"C:\\L /S"}},
        ParseCase{L"/AllUsers /CurrentUser", std::nullopt}, ParseCase{L"/s", std::nullopt},
        ParseCase{L"/S /X", std::nullopt}, ParseCase{L"\"_?=C:\\Kids\\Lintuvo\"", std::nullopt},
        ParseCase{L"\"/S\"", std::nullopt}, ParseCase{L"_?=", std::nullopt},
        ParseCase{L"/D=C:\\L", std::nullopt}, ParseCase{L"/SD", std::nullopt}));

TEST(ParseUninstallArgumentsTest, ALineLongerThanAnyFolderIsNotUnderstood) {
    EXPECT_EQ(ParseUninstallArguments(L"/S _?=C:\\" + std::wstring(32000, L'a')), std::nullopt);
    EXPECT_EQ(ParseUninstallArguments(std::wstring(32000, L' ') + L"/S"), std::nullopt);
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
        temp_variables_ = {Variable(L"TMP"), Variable(L"TEMP")};
        // The entry among the installed programs names the folder, as the setup leaves it.
        SetEntry(HKEY_CURRENT_USER, folder_.wstring());
    }

    void TearDown() override {
        RegDeleteKeyW(HKEY_CURRENT_USER, kEntryKey);
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, kEntryKey);
        SetEnvironmentVariableW(L"TMP", temp_variables_[0].c_str());
        SetEnvironmentVariableW(L"TEMP", temp_variables_[1].c_str());
    }

    static constexpr wchar_t kEntryKey[] =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lintuvo";

    static void SetEntry(HKEY root, const std::wstring& location) {
        ASSERT_EQ(RegSetKeyValueW(root, kEntryKey, L"InstallLocation", REG_SZ, location.c_str(),
                                  static_cast<DWORD>((location.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }

    static std::wstring Variable(const wchar_t* name) {
        wchar_t value[32768];
        DWORD length = GetEnvironmentVariableW(name, value, 32768);
        return length && length < 32768 ? std::wstring(value, length) : std::wstring();
    }

    // What it left in the installation's folder: everything, as it was, when refused.
    void ExpectFolderAsItWas(const std::string& what) {
        EXPECT_FALSE(fs::exists(record_)) << what << ": the uninstaller ran";
        EXPECT_TRUE(fs::exists(folder_ / L"Uninstall.exe")) << what;
        EXPECT_TRUE(fs::exists(folder_ / L"Uninstall.dat")) << what;
        EXPECT_EQ(LeftInTemp(), std::set<fs::path>{}) << what;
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
    std::vector<std::wstring> temp_variables_;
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

// Its own folder, however spelt, and nothing else.
TEST_F(WaitingUninstallerTest, AFolderTheArgumentsNameMustBeItsOwn) {
    std::wstring upper = folder_.wstring();
    for (auto& ch : upper)
        ch = static_cast<wchar_t>(towupper(ch));
    for (const std::wstring& own : {folder_.wstring(), upper, folder_.wstring() + L"\\"}) {
        fs::remove(record_);
        EXPECT_EQ(Run(L"/S _?=" + own), 0u) << fs::path(own);
        std::vector<std::wstring> record = Record();
        ASSERT_EQ(record.size(), 4u);
        EXPECT_TRUE(record[0].ends_with(L"\" /S /CurrentUser _?=" + folder_.wstring()))
            << fs::path(record[0]);
        EXPECT_EQ(LeftInTemp(), std::set<fs::path>{});
    }
}

// Anything but its own installation, or an argument it does not understand: refused with 2,
// without running the uninstaller, and nothing removed.
TEST_F(WaitingUninstallerTest, RefusesWhatIsNotItsOwnInstallation) {
    const std::wstring own = folder_.wstring();
    const std::wstring other = (temp_.Path() / L"Other").wstring();
    struct {
        const char* what;
        std::wstring arguments;
        HKEY root;            // where the entry is, or null for none
        std::wstring location; // what it names
    } const cases[] = {
        {"another folder", L"/S /CurrentUser _?=" + other, HKEY_CURRENT_USER, own},
        {"the Documents folder", L"/S _?=C:\\users\\Public\\Documents", HKEY_CURRENT_USER, own},
        {"quoted", L"/S \"_?=" + own + L"\"", HKEY_CURRENT_USER, own},
        {"32 000 characters", L"/S " + std::wstring(32000, L'x'), HKEY_CURRENT_USER, own},
        {"unknown switch", L"/S /Quiet", HKEY_CURRENT_USER, own},
        {"both kinds", L"/S /AllUsers /CurrentUser", HKEY_CURRENT_USER, own},
        {"for everyone, entry the user's", L"/S /AllUsers", HKEY_CURRENT_USER, own},
        {"no entry", L"/S", nullptr, L""},
        {"entry names another folder", L"/S", HKEY_CURRENT_USER, other},
        {"for everyone's entry, another folder", L"/S /AllUsers", HKEY_LOCAL_MACHINE, other},
    };
    for (const auto& row : cases) {
        RegDeleteKeyW(HKEY_CURRENT_USER, kEntryKey);
        if (row.root)
            SetEntry(row.root, row.location);
        EXPECT_EQ(Run(row.arguments), 2u) << row.what;
        ExpectFolderAsItWas(row.what);
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, kEntryKey);
    }
}

// The uninstaller missing, empty or no program: a code of its own, nothing removed.
TEST_F(WaitingUninstallerTest, AMissingOrDamagedUninstallerEndsItWithACodeOfItsOwn) {
    for (const char* fault : {"missing", "empty", "not a program", "a folder"}) {
        fs::remove_all(folder_ / L"Uninstall.dat");
        std::string what = fault;
        if (what == "empty")
            std::ofstream(folder_ / L"Uninstall.dat").flush();
        if (what == "not a program")
            std::ofstream(folder_ / L"Uninstall.dat") << "MZ but not a program\n";
        if (what == "a folder")
            fs::create_directory(folder_ / L"Uninstall.dat");
        EXPECT_EQ(Run(L"/S"), 243u) << fault;
        EXPECT_FALSE(fs::exists(record_)) << fault;
        EXPECT_TRUE(fs::exists(folder_ / L"Uninstall.exe")) << fault;
        EXPECT_EQ(LeftInTemp(), std::set<fs::path>{}) << fault;
    }
}

// Whatever the Temp folder is, the copy runs from a folder of the user's own outside the
// installation: never from the profile folder itself, never inside the folder it removes.
TEST_F(WaitingUninstallerTest, TheCopyRunsFromAFolderOfTheUsersWhateverTheTempFolderIs) {
    fs::path temp = fs::temp_directory_path();
    std::ofstream(temp_.Path() / L"a file") << "not a folder\n";
    struct {
        const char* what;
        std::wstring value; // of TMP and TEMP; empty: unset
    } const cases[] = {{"missing", (temp_.Path() / L"gone").wstring()},
                       {"a file", (temp_.Path() / L"a file").wstring()},
                       {"inside the installation", folder_.wstring()},
                       {"unset", L""}};
    for (const auto& row : cases) {
        fs::remove(record_);
        for (const wchar_t* name : {L"TMP", L"TEMP"})
            SetEnvironmentVariableW(name, row.value.empty() ? nullptr : row.value.c_str());
        const DWORD code = Run(L"/S");
        SetEnvironmentVariableW(L"TMP", temp_variables_[0].c_str());
        SetEnvironmentVariableW(L"TEMP", temp_variables_[1].c_str());
        EXPECT_EQ(code, 0u) << row.what;
        std::vector<std::wstring> record = Record();
        ASSERT_EQ(record.size(), 4u) << row.what;
        fs::path copyFolder = fs::path(record[1]).parent_path();
        EXPECT_EQ(copyFolder.parent_path() / L"", temp / L"") << row.what;
        EXPECT_EQ(LeftInTemp(), std::set<fs::path>{}) << row.what;
        EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(folder_), {}).size(), 2u)
            << row.what;
    }
}

} // namespace
