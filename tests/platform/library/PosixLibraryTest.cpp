// The shim's file test and loading on what is not a library file: a FIFO (dlopen would wait for
// a writer for ever), devices, links to them, and copies cut short (dlopen would map them and
// die of SIGBUS). None counts as a file or loads; a link to a real module does both.
#include "platform/library/Library.h"

#include "tests/fixtures/ElfCutPoints.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/fixtures/VoiceLog.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class PosixLibraryTest : public testing::Test {
protected:
    fs::path Link(const std::string& name, const fs::path& target) {
        const fs::path link = temp_.Path() / name;
        fs::create_symlink(target, link);
        return link;
    }

    TTempFolder temp_;
};

TEST_F(PosixLibraryTest, FifosAndDevicesAreNoFilesAndDoNotLoad) {
    const fs::path fifo = temp_.Path() / "govcapi.dll";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path rows[] = {
        fifo,
        Link("fifo-link.dll", fifo),
        "/dev/null",
        Link("tty-link.dll", "/dev/tty"),
        Link("zero-link.dll", "/dev/zero"),
        Link("dangling-link.dll", temp_.Path() / "missing.dll"),
    };
    for (const fs::path& path : rows) {
        EXPECT_FALSE(FileExists(path.string())) << path;
        EXPECT_EQ(LoadLibraryA(path.c_str()), nullptr) << path;
        EXPECT_EQ(LoadLibraryByFullPath(path.string()), nullptr) << path;
    }
    TCurrentDirectory here(temp_.Path());
    EXPECT_FALSE(FileExists("govcapi.dll"));
    EXPECT_EQ(LoadLibraryByFullPath("govcapi.dll"), nullptr);
}

TEST_F(PosixLibraryTest, ALinkToAModuleIsAFileAndLoads) {
    const fs::path module = temp_.Path() / "real.dll";
    fs::copy_file(LINTUVO_LOGGING_VOICE_MODULE, module);
    const fs::path link = Link("govcapi.dll", module);
    EXPECT_TRUE(FileExists(link.string()));
    HMODULE library = LoadLibraryA(link.c_str());
    ASSERT_NE(library, nullptr);
    EXPECT_NE(GetProcAddress(library, "GOIME_speechText"), nullptr);
    EXPECT_NE(FreeLibrary(library), 0);
}

TEST_F(PosixLibraryTest, ACopyCutShortDoesNotLoad) {
    for (const TCutPoint& cut : ElfCutPoints(LINTUVO_LOGGING_VOICE_MODULE)) {
        const fs::path copy = temp_.Path() / ("cut-" + std::to_string(cut.size) + ".dll");
        CopyCutShort(LINTUVO_LOGGING_VOICE_MODULE, copy, cut.size);
        // Still a file: only loading it fails.
        EXPECT_TRUE(FileExists(copy.string())) << cut.where;
        EXPECT_EQ(LoadLibraryA(copy.c_str()), nullptr) << cut.where << ", " << cut.size << " bytes";
        EXPECT_EQ(LoadLibraryByFullPath(copy.string()), nullptr) << cut.where;
    }
}

} // namespace
