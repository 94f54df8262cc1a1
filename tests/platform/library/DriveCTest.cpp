// The shim's Windows paths: drive C is a folder found relative to the running program (or one of
// the tests' choice), backslashes separate folders.
#include "platform/library/posix/DriveC.h"
#include "platform/library/Library.h"
#include "platform/library/posix/LibraryProbe.h"

#include "tests/fixtures/TempFolder.h"
#include "tests/fixtures/VoiceLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Nothing here puts the drive C folder back after a test, so a test that uses c: paths in this
// process sets its own first. Only the text of each result is compared, so /srv/drive_c need not
// exist. The rows fix the edge cases: c:going32, with no separator, counts from the drive's root,
// and a bare c: gets a trailing slash.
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
    // This makes going32 as well, which copy_file needs because it creates no folders. The folder
    // named folder.dll shows that a library's name alone does not make a file.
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
    // Two entries are one load and one unload; a FreeLibrary that left the module mapped would
    // leave only the first.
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

// Runs a copy of the probe and returns its report: "path", "exists" and "loads".
std::map<std::string, std::string> RunProbe(const fs::path& probe, const char* arguments = "") {
    // The quotes keep a path with blanks one word for the shell, so the path itself must hold no
    // single quote. The arguments stay outside them and are split as usual.
    const std::string command = "'" + probe.string() + "' " + arguments;
    std::map<std::string, std::string> report;
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr)
        return report;
    char line[4096];
    while (std::fgets(line, sizeof line, out) != nullptr) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        // Only the first blank splits a line, so a path with blanks stays whole. An empty path is
        // printed as "path ", where the blank is at 4 and substr(5) is the empty end of the text,
        // so the key is still reported.
        const std::size_t blank = text.find(' ');
        if (blank != std::string::npos)
            report[text.substr(0, blank)] = text.substr(blank + 1);
    }
    // pclose waits for the program and returns a wait status, not the exit code: exit 0 gives "0",
    // but the probe's exit 2 would give "512".
    report["status"] = std::to_string(pclose(out));
    return report;
}

// A copy of the probe at <root>/bin, the logging module where that copy's drive C lies, and
// (unless left out) the library probe program where that copy looks for it.
struct TInstalledLayout {
    // Both paths are built before any file is copied. Normalising module works on the text alone,
    // and it is needed because a test compares this path, character for character, with the one
    // the probe prints.
    explicit TInstalledLayout(const fs::path& root, bool withLibraryProbe = true)
        : probe(root / "bin" / "DriveCProbe"),
          module((root / "bin" / DriveCFromProgramFolder() / "going32" / "govcapi.dll")
                     .lexically_normal()) {
        fs::create_directories(probe.parent_path());
        fs::copy_file(LINTUVO_DRIVE_C_PROBE, probe);
        fs::create_directories(module.parent_path());
        fs::copy_file(LINTUVO_LOGGING_VOICE_MODULE, module);
        if (withLibraryProbe) {
            const fs::path libraryProbe =
                (root / "bin" / LibraryProbeFromProgramFolder()).lexically_normal();
            fs::create_directories(libraryProbe.parent_path());
            fs::copy_file(LINTUVO_LIBRARY_PROBE, libraryProbe);
        }
    }

    fs::path probe;
    fs::path module;
};

// TInstalledLayout joins this path to its root. Joining an absolute path would drop the root and
// put the copies outside the temporary folder.
TEST(DriveCTest, DriveCLiesAtAFixedPlaceRelativeToTheProgram) {
    const fs::path relative(DriveCFromProgramFolder());
    EXPECT_TRUE(relative.is_relative()) << relative;
    EXPECT_EQ(relative.filename(), "drive_c");
    EXPECT_EQ(relative.parent_path().filename(), "lintuvo");
}

TEST(DriveCTest, AProgramCopiedAnywhereFindsTheModuleOnItsOwnDriveC) {
    TTempFolder root;
    const TInstalledLayout layout(root.Path() / "some" / "prefix");
    TTempFolder elsewhere;
    TCurrentDirectory here(elsewhere.Path());
    const auto report = RunProbe(layout.probe);
    EXPECT_EQ(report.at("status"), "0");
    EXPECT_EQ(report.at("path"), layout.module.string());
    EXPECT_EQ(report.at("exists"), "1");
    EXPECT_EQ(report.at("loads"), "1");
    // The module was loaded twice, but the library probe's process writes to a log of its own, so
    // this one holds just the program's load and unload.
    EXPECT_EQ(ReadVoiceLog(VoiceLogOf(layout.module)),
              (std::vector<TVoiceLogEntry>{{"load", {}}, {"unload", {}}}));
}

TEST(DriveCTest, AProgramCopiedWithoutItsLibraryProbeLoadsNoModuleFromIt) {
    TTempFolder root;
    const TInstalledLayout layout(root.Path(), false);
    const auto report = RunProbe(layout.probe);
    EXPECT_EQ(report.at("status"), "0");
    EXPECT_EQ(report.at("exists"), "1");
    EXPECT_EQ(report.at("loads"), "0");
    EXPECT_FALSE(fs::exists(VoiceLogOf(layout.module)));
}

TEST(DriveCTest, AProgramWhoseFileIsGoneHasNoDriveC) {
    TTempFolder root;
    const TInstalledLayout layout(root.Path());
    const auto report = RunProbe(layout.probe, "--delete-self");
    // The probe exits with 2 when it cannot remove its file, so 0 also says that the removal
    // worked before the report was made.
    EXPECT_EQ(report.at("status"), "0");
    EXPECT_FALSE(fs::exists(layout.probe));
    EXPECT_EQ(report.at("path"), "");
    EXPECT_EQ(report.at("exists"), "0");
    EXPECT_EQ(report.at("loads"), "0");
    EXPECT_FALSE(fs::exists(VoiceLogOf(layout.module)));
}

// A link made here takes the place of /proc/self/exe, so the lookup can be tested without starting
// a program. Its target can be any file, as it is not run.
TEST(DriveCTest, TheDriveCFolderOfAProgramLink) {
    TTempFolder temp;
    const fs::path program = temp.Path() / "bin" / "lintuvo";
    fs::create_directories(program.parent_path());
    std::ofstream(program) << "x";
    const fs::path expected =
        (program.parent_path() / DriveCFromProgramFolder()).lexically_normal();
    const fs::path link = temp.Path() / "exe";
    fs::create_symlink(program, link);
    EXPECT_EQ(DriveCFolderOf(link.c_str()), expected.string());

    // No link (no /proc), a relative one, a plain file, or a link to a file since removed.
    const fs::path relative = temp.Path() / "relative";
    // This link does resolve to the program from where it lies; it is refused because its text is
    // relative.
    fs::create_symlink("bin/lintuvo", relative);
    const fs::path removed = temp.Path() / "removed";
    std::ofstream(temp.Path() / "old") << "x";
    fs::create_symlink(temp.Path() / "old", removed);
    fs::remove(temp.Path() / "old");
    for (const fs::path& none : {temp.Path() / "missing", relative, program, removed})
        EXPECT_EQ(DriveCFolderOf(none.c_str()), "") << none;
}

// A govcapi.dll lies in the current directory on purpose: if c:govcapi.dll merely lost its drive,
// the rest would name that file and FileExists would be true. The last check proves that the file
// is there to be found.
TEST(DriveCTest, WithNoDriveCFolderNothingOnDriveCExists) {
    TTempFolder temp;
    std::ofstream(temp.Path() / "govcapi.dll") << "x";
    TCurrentDirectory here(temp.Path());
    SetDriveCFolder("");
    EXPECT_EQ(LocalPath("c:\\going32\\govcapi.dll"), "");
    EXPECT_EQ(LocalPath("c:"), "");
    EXPECT_FALSE(FileExists("c:\\going32\\govcapi.dll"));
    EXPECT_FALSE(FileExists("c:govcapi.dll"));
    EXPECT_EQ(LoadLibraryA("c:\\going32\\govcapi.dll"), nullptr);
    EXPECT_EQ(LoadLibraryByFullPath("c:\\going32\\govcapi.dll"), nullptr);
    // Paths off drive C are as they were.
    EXPECT_EQ(LocalPath("dir\\govcapi.dll"), "dir/govcapi.dll");
    EXPECT_TRUE(FileExists("govcapi.dll"));
}

TEST(DriveCTest, NullArgumentsFailQuietly) {
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
    EXPECT_EQ(GetProcAddress(nullptr, "GOIME_speechText"), nullptr);
    EXPECT_EQ(FreeLibrary(nullptr), 0);
}

} // namespace
