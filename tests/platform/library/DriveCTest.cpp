// The shim's Windows paths: drive C is a folder of one's choice, backslashes separate folders.
#include "platform/library/posix/DriveC.h"
#include "platform/library/Library.h"

#include "tests/fixtures/TempFolder.h"
#include "tests/fixtures/VoiceLog.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

TEST(DriveCTest, WindowsPathsMapIntoTheDriveCFolder) {
    SetDriveCFolder("/srv/drive_c");
    const struct {
        const char* windows;
        const char* local;
    } rows[] = {
        {"c:\\going32\\govcapi.dll", "/srv/drive_c/going32/govcapi.dll"},
        {"C:\\going32\\govcapi.dll", "/srv/drive_c/going32/govcapi.dll"},
        {"c:/going32/govcapi.dll", "/srv/drive_c/going32/govcapi.dll"},
        {"c:going32", "/srv/drive_c/going32"},
        {"c:", "/srv/drive_c/"},
        {"govcapi.dll", "govcapi.dll"},
        {"dir\\govcapi.dll", "dir/govcapi.dll"},
        {"d:\\x", "d:/x"}, // only drive C exists
        {"/usr/lib", "/usr/lib"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(LocalPath(row.windows), row.local) << row.windows;
}

TEST(DriveCTest, FilesAndLibrariesAreFoundOnDriveC) {
    TTempFolder drive;
    SetDriveCFolder(drive.Path().string());
    fs::create_directories(drive.Path() / "going32" / "folder.dll");
    fs::copy_file(LINTUVO_LOGGING_VOICE_MODULE, drive.Path() / "going32" / "govcapi.dll");

    EXPECT_TRUE(FileExists("c:\\going32\\govcapi.dll"));
    EXPECT_TRUE(FileExists("C:\\going32\\govcapi.dll"));
    EXPECT_FALSE(FileExists("c:\\going32\\folder.dll"));
    EXPECT_FALSE(FileExists("c:\\going32\\missing.dll"));
    EXPECT_FALSE(FileExists("c:\\going32"));

    HMODULE library = LoadLibraryA("c:\\going32\\govcapi.dll");
    ASSERT_NE(library, nullptr);
    EXPECT_NE(GetProcAddress(library, "GOIME_speechText"), nullptr);
    EXPECT_NE(FreeLibrary(library), 0);
    EXPECT_EQ(ReadVoiceLog(drive.Path() / "going32" / "govcapi.log").size(), 2u);
}

TEST(DriveCTest, ABareNameIsNotSearchedInTheCurrentDirectory) {
    TTempFolder temp;
    fs::copy_file(LINTUVO_LOGGING_VOICE_MODULE, temp.Path() / "govcapi.dll");
    TCurrentDirectory here(temp.Path());
    EXPECT_EQ(LoadLibraryA("govcapi.dll"), nullptr);
    HMODULE library = LoadLibraryByFullPath("govcapi.dll");
    EXPECT_NE(library, nullptr);
    FreeLibrary(library);
}

TEST(DriveCTest, NullArgumentsFailQuietly) {
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
    EXPECT_EQ(GetProcAddress(nullptr, "GOIME_speechText"), nullptr);
    EXPECT_EQ(FreeLibrary(nullptr), 0);
}

} // namespace
