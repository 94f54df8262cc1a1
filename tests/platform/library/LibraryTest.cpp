// Library loading and FileExists on real files and real shared libraries.
#include "platform/library/Library.h"

#include "tests/fixtures/TempFolder.h"
#include "tests/fixtures/VoiceLog.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

class LibraryTest : public testing::Test {
protected:
    TTempFolder temp_;
};

TEST_F(LibraryTest, FileExistsForAFileOnly) {
    std::ofstream(temp_.Path() / "file.txt") << "x";
    std::ofstream(temp_.Path() / "empty.txt");
    fs::create_directory(temp_.Path() / "folder.dll");
    const struct {
        const char* name;
        bool exists;
    } rows[] = {
        {"file.txt", true},     {"empty.txt", true}, {"folder.dll", false},
        {"missing.txt", false}, {"", false},
    };
    // The empty name joins to the folder's own path with a slash at its end, which is a folder and
    // so no file.
    for (const auto& row : rows)
        EXPECT_EQ(FileExists((temp_.Path() / row.name).string()), row.exists) << row.name;
    TCurrentDirectory here(temp_.Path());
    for (const auto& row : rows) {
        // On its own the empty name would no longer stand for the folder but be an empty argument,
        // so the relative round leaves it out.
        if (*row.name == '\0')
            continue;
        EXPECT_EQ(FileExists(row.name), row.exists) << "relative " << row.name;
    }
}

TEST_F(LibraryTest, LoadsBindsAndFreesARealLibrary) {
    const fs::path module = temp_.Path() / "govcapi.dll";
    fs::copy_file(LINTUVO_LOGGING_VOICE_MODULE, module);
    HMODULE library = LoadLibraryA(module.string().c_str());
    ASSERT_NE(library, nullptr);
    EXPECT_NE(GetProcAddress(library, "GOIME_stopSpeech"), nullptr);
    EXPECT_NE(GetProcAddress(library, "GOIME_speechText"), nullptr);
    EXPECT_EQ(GetProcAddress(library, "GOIME_missing"), nullptr);
    EXPECT_NE(FreeLibrary(library), 0);
    // Exactly one unload after one load shows that FreeLibrary let go of the last hold on the
    // module.
    EXPECT_EQ(ReadVoiceLog(VoiceLogOf(module)),
              (std::vector<TVoiceLogEntry>{{"load", {}}, {"unload", {}}}));
}

TEST_F(LibraryTest, WhatIsNoLibraryDoesNotLoad) {
    fs::create_directory(temp_.Path() / "folder.dll");
    // The paths fail in different ways: a file that is no library, a folder, and nothing at all.
    // Both loaders must refuse each of them.
    for (const fs::path& path : {fs::path(LINTUVO_NOT_A_LIBRARY_VOICE_MODULE),
                                 temp_.Path() / "folder.dll", temp_.Path() / "missing.dll"}) {
        EXPECT_EQ(LoadLibraryA(path.string().c_str()), nullptr) << path;
        EXPECT_EQ(LoadLibraryByFullPath(path.string()), nullptr) << path;
    }
}

TEST_F(LibraryTest, ByFullPathLoadsTheFileInTheCurrentDirectory) {
    fs::copy_file(LINTUVO_LOGGING_VOICE_MODULE, temp_.Path() / "govcapi.dll");
    HMODULE library = nullptr;
    {
        // The inner scope puts the current directory back before the entry is called, so the
        // loaded module must go on working, and find its log's place, without it.
        TCurrentDirectory here(temp_.Path());
        library = LoadLibraryByFullPath("govcapi.dll");
    }
    ASSERT_NE(library, nullptr);
    // The address has to be cast to the entry's own signature before the call, and the call must
    // come before FreeLibrary, which may unmap the code.
    EntryCast<void(WINAPI*)()>(GetProcAddress(library, "GOIME_stopSpeech"))();
    FreeLibrary(library);
    // Its log lands beside the file loaded, though the current directory has changed back.
    EXPECT_EQ(ReadVoiceCalls(temp_.Path() / "govcapi.log"),
              std::vector<TVoiceLogEntry>{StopSpeechEntry()});
}

} // namespace
