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
