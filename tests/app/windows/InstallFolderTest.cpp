// The setup's folder checks, called as the setup calls them, on real folders under wine: a
// stand-in for the input method's folder in a temporary folder, reached by every spelling.
#include "app/windows/installer/InstallFolder.h"
#include "tests/fixtures/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct InsideCase {
    const wchar_t* target; // "<ime>" stands for the folder, "<base>" for the one above it
    int inside;
};

std::wstring Expand(std::wstring text, const fs::path& base) {
    for (auto [name, value] :
         {std::pair{L"<ime>", (base / L"ime").wstring()}, std::pair{L"<base>", base.wstring()}})
        for (auto at = text.find(name); at != text.npos; at = text.find(name))
            text.replace(at, std::wstring_view(name).size(), value);
    return text;
}

class IsInsideFolderTest : public ::testing::TestWithParam<InsideCase> {};

// Present and absent, the folder is recognised the same way.
TEST_P(IsInsideFolderTest, ComparesTheResolvedFolderNotTheText) {
    TTempFolder temp;
    fs::path base = fs::path(temp.Path().wstring()).make_preferred();
    for (bool present : {false, true}) {
        if (present)
            fs::create_directory(base / L"ime");
        std::wstring target = Expand(GetParam().target, base);
        std::wstring folder = (base / L"ime").wstring();
        EXPECT_EQ(IsInsideFolder(target.c_str(), folder.c_str()), GetParam().inside)
            << "target " << fs::path(target).string() << (present ? ", present" : ", absent");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, IsInsideFolderTest,
    ::testing::Values(InsideCase{L"<ime>", 1}, InsideCase{L"\\\\?\\<ime>", 1},
                      InsideCase{L"\\\\.\\<ime>", 1}, InsideCase{L"<base>\\x\\..\\ime", 1},
                      InsideCase{L"<base>\\.\\ime", 1}, InsideCase{L"<base>\\IME", 1},
                      InsideCase{L"<ime>\\", 1}, InsideCase{L"<ime>\\\\", 1},
                      InsideCase{L"<ime>\\sub\\deeper", 1}, InsideCase{L"<ime>.", 1},
                      InsideCase{L"<base>/ime", 1}, InsideCase{L"<base>\\ime2", 0},
                      InsideCase{L"<base>\\im", 0}, InsideCase{L"<base>", 0},
                      InsideCase{L"<base>\\other\\ime", 0}, InsideCase{L"", 1}));

// The stream forms name the folder itself on NTFS.
TEST(IsInsideFolderTest, StreamSuffixesAreTheFolderItself) {
    TTempFolder temp;
    fs::path base = fs::path(temp.Path().wstring()).make_preferred();
    fs::create_directory(base / L"ime");
    const std::wstring folder = (base / L"ime").wstring();
    for (const wchar_t* suffix : {L"::$INDEX_ALLOCATION", L":x", L":x\\Lintuvo", L"\\sub:y"})
        EXPECT_EQ(IsInsideFolder((folder + suffix).c_str(), folder.c_str()), 1)
            << fs::path(folder + suffix).string();
    EXPECT_EQ(IsInsideFolder((base / L"ime2:x").wstring().c_str(), folder.c_str()), 0);
}

struct AbsoluteCase {
    const wchar_t* folder;
    const wchar_t* base;     // the folder the setup started in
    const wchar_t* absolute; // or null when refused with `error`
    int error;
};

class AbsoluteFolderTest : public ::testing::TestWithParam<AbsoluteCase> {};

TEST_P(AbsoluteFolderTest, CompletesAgainstTheStartFolderOrRefuses) {
    const auto& row = GetParam();
    wchar_t absolute[1024] = L"unchanged";
    const int error = AbsoluteFolder(row.folder, row.base, L"Uninstall.exe", absolute, 1024);
    if (row.absolute) {
        EXPECT_EQ(error, 0);
        EXPECT_EQ(std::wstring(absolute), row.absolute);
    } else {
        EXPECT_EQ(error, row.error);
    }
}

const std::wstring k240 = L"C:\\" + std::wstring(237, L'a');
const std::wstring k241 = L"C:\\" + std::wstring(238, L'a');
const std::wstring kLongBase = L"D:\\" + std::wstring(300, L'b');

INSTANTIATE_TEST_SUITE_P(
    Folders, AbsoluteFolderTest,
    ::testing::Values(
        AbsoluteCase{L"C:\\Lintuvo", L"D:\\stick", L"C:\\Lintuvo", 0},
        AbsoluteCase{L"C:\\a\\..\\Lintuvo\\", L"D:\\", L"C:\\Lintuvo", 0},
        AbsoluteCase{L"C:/Lintuvo/.", L"D:\\", L"C:\\Lintuvo", 0},
        AbsoluteCase{L"\\\\?\\C:\\Lintuvo", L"D:\\", L"C:\\Lintuvo", 0},
        AbsoluteCase{L"\\going32", L"D:\\stick\\setup", L"D:\\going32", 0},
        AbsoluteCase{L"\\going32", L"\\\\server\\share\\x", L"\\\\server\\share\\going32", 0},
        AbsoluteCase{L"Lintuvo", L"D:\\stick", L"D:\\stick\\Lintuvo", 0},
        AbsoluteCase{L"..\\Lintuvo", L"D:\\stick\\setup", L"D:\\stick\\Lintuvo", 0},
        AbsoluteCase{L"\\\\server\\share\\Lintuvo", L"D:\\", L"\\\\server\\share\\Lintuvo", 0},
        AbsoluteCase{L"C:going32", L"D:\\", nullptr, ERROR_BAD_PATHNAME},
        AbsoluteCase{L"D:going32", L"D:\\", nullptr, ERROR_BAD_PATHNAME},
        AbsoluteCase{L"C:", L"D:\\", nullptr, ERROR_BAD_PATHNAME},
        AbsoluteCase{L"C:\\going32::$INDEX_ALLOCATION", L"D:\\", nullptr, ERROR_BAD_PATHNAME},
        AbsoluteCase{L"C:\\going32:x", L"D:\\", nullptr, ERROR_BAD_PATHNAME},
        AbsoluteCase{L"going32:x", L"D:\\", nullptr, ERROR_BAD_PATHNAME},
        AbsoluteCase{L"", L"D:\\", nullptr, ERROR_BAD_PATHNAME},
        AbsoluteCase{L"Lintuvo", L"", nullptr, ERROR_BAD_PATHNAME},
        AbsoluteCase{k240.c_str(), L"D:\\", k240.c_str(), 0},
        AbsoluteCase{k241.c_str(), L"D:\\", nullptr, ERROR_FILENAME_EXCED_RANGE},
        AbsoluteCase{L"Lintuvo", kLongBase.c_str(), nullptr, ERROR_FILENAME_EXCED_RANGE}));

// Links, short names and drive letters need the host's hand under wine: InstallerTest makes
// them and runs the setup itself through them.

TEST(PrepareFolderTest, CreatesTheMissingLevelsAndNamesTheOneThatExisted) {
    TTempFolder temp;
    fs::path target = temp.Path() / "a" / "b" / "Lintuvo";
    wchar_t existing[MAX_PATH] = {};
    EXPECT_EQ(PrepareFolder(target.wstring().c_str(), existing, MAX_PATH), 0);
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_TRUE(fs::is_empty(target)); // the probe file is gone
    EXPECT_TRUE(fs::equivalent(existing, temp.Path()));
    RemoveCreatedFolders(target.wstring().c_str(), existing);
    EXPECT_TRUE(fs::is_empty(temp.Path()));
}

TEST(PrepareFolderTest, RemovedFoldersStopAtOneThatIsNotEmpty) {
    TTempFolder temp;
    fs::path target = temp.Path() / "a" / "b";
    wchar_t existing[MAX_PATH] = {};
    ASSERT_EQ(PrepareFolder(target.wstring().c_str(), existing, MAX_PATH), 0);
    std::ofstream(temp.Path() / "a" / "kept.txt") << "the user's\n";
    RemoveCreatedFolders(target.wstring().c_str(), existing);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(fs::exists(temp.Path() / "a" / "kept.txt"));
}

TEST(PrepareFolderTest, AFolderAlreadyGoneIsPassedOver) {
    TTempFolder temp;
    fs::path target = temp.Path() / "a" / "b" / "Lintuvo";
    wchar_t existing[MAX_PATH] = {};
    ASSERT_EQ(PrepareFolder(target.wstring().c_str(), existing, MAX_PATH), 0);
    fs::remove(target); // as the uninstaller's RMDir leaves it
    RemoveCreatedFolders(target.wstring().c_str(), existing);
    EXPECT_TRUE(fs::is_empty(temp.Path()));
}

TEST(PrepareFolderTest, AFolderThatCannotBeWrittenFailsWithNothingLeft) {
    TTempFolder temp;
    std::ofstream(temp.Path() / "file") << "not a folder\n";
    for (fs::path target : {temp.Path() / "file" / "Lintuvo", temp.Path() / "file",
                            fs::path(L"Q:\\no\\such\\drive")}) {
        wchar_t existing[MAX_PATH] = {};
        EXPECT_NE(PrepareFolder(target.wstring().c_str(), existing, MAX_PATH), 0)
            << target.string();
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.Path()), fs::directory_iterator()), 1);
}

} // namespace
