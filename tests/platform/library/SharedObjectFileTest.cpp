// The ELF checks before dlopen, on real built modules: whole, cut short at every place their
// headers name, and with one header field made wrong at a time.
#include "platform/library/posix/SharedObjectFile.h"

#include "tests/fixtures/ElfCutPoints.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/fixtures/VoiceLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using THeader = ElfW(Ehdr);
using TOffset = ElfW(Off);

// The check on a file opened as the shim opens it.
bool Check(const fs::path& file) {
    // O_NONBLOCK lets the open of a FIFO with no writer return at once; without it the FIFO case
    // below would hang here. O_NOCTTY keeps a terminal device from becoming the controlling
    // terminal.
    const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // A file that cannot be opened gives the same false as one the check refuses.
    if (fd < 0)
        return false;
    // The check works on the open descriptor and not on a path; closing it stays the job of this
    // function.
    const bool complete = IsCompleteSharedObject(fd);
    close(fd);
    return complete;
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SharedObjectFileTest : public testing::Test {
protected:
    // A copy of the logging module with its ELF header changed by `change`.
    fs::path CopyWithHeader(const std::function<void(THeader&)>& change) {
        // Each call starts again from the built module, so changes from earlier calls never add
        // up. The header is copied out and back with memcpy because the string's bytes are not a
        // THeader object.
        std::string bytes = ReadAll(LINTUVO_LOGGING_VOICE_MODULE);
        THeader header{};
        std::memcpy(&header, bytes.data(), sizeof header);
        change(header);
        std::memcpy(bytes.data(), &header, sizeof header);
        const fs::path copy = temp_.Path() / "changed.dll";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the caller opens the copy. Every call overwrites the same file.
        std::ofstream(copy, std::ios::binary | std::ios::trunc) << bytes;
        return copy;
    }

    TTempFolder temp_;
};

TEST_F(SharedObjectFileTest, WholeModulesPass) {
    EXPECT_TRUE(Check(LINTUVO_LOGGING_VOICE_MODULE));
    EXPECT_TRUE(Check(LINTUVO_ONE_ENTRY_VOICE_MODULE));
    // An unchanged copy must pass, which shows that the failures in AWrongHeaderFieldFails come
    // from the changed field and not from the copying.
    EXPECT_TRUE(Check(CopyWithHeader([](THeader&) {})));
}

TEST_F(SharedObjectFileTest, EveryCutShortCopyFails) {
    const std::vector<TCutPoint> cuts = ElfCutPoints(LINTUVO_LOGGING_VOICE_MODULE);
    // With an empty or very short list the loop below would pass while testing next to nothing.
    ASSERT_GE(cuts.size(), 12u);
    for (const TCutPoint& cut : cuts) {
        const fs::path copy = temp_.Path() / ("cut-" + std::to_string(cut.size) + ".dll");
        CopyCutShort(LINTUVO_LOGGING_VOICE_MODULE, copy, cut.size);
        EXPECT_FALSE(Check(copy)) << cut.where << ", " << cut.size << " bytes";
    }
}

TEST_F(SharedObjectFileTest, AWrongHeaderFieldFails) {
    // The two offsets near the type's maximum also catch a bounds check that adds without care:
    // with 64-bit offsets, ~0 - 8 plus one 56-byte program header wraps round to 47, which looks
    // well inside the file.
    const struct {
        const char* what;
        std::function<void(THeader&)> change;
    } rows[] = {
        {"magic", [](THeader& h) { h.e_ident[EI_MAG1] = 'X'; }},
        {"class",
         [](THeader& h) {
             // The value is flipped from the module's own, so the row is wrong on 32-bit and
             // 64-bit builds alike.
             h.e_ident[EI_CLASS] = h.e_ident[EI_CLASS] == ELFCLASS64 ? ELFCLASS32 : ELFCLASS64;
         }},
        {"byte order",
         [](THeader& h) {
             h.e_ident[EI_DATA] = h.e_ident[EI_DATA] == ELFDATA2LSB ? ELFDATA2MSB : ELFDATA2LSB;
         }},
        {"ident version", [](THeader& h) { h.e_ident[EI_VERSION] = EV_NONE; }},
        {"version", [](THeader& h) { h.e_version = 2; }},
        {"an executable", [](THeader& h) { h.e_type = ET_EXEC; }},
        {"an object file", [](THeader& h) { h.e_type = ET_REL; }},
        {"a core file", [](THeader& h) { h.e_type = ET_CORE; }},
        {"another machine",
         [](THeader& h) { h.e_machine = h.e_machine == EM_AARCH64 ? EM_X86_64 : EM_AARCH64; }},
        {"program header size", [](THeader& h) { h.e_phentsize += 8; }},
        {"no program headers", [](THeader& h) { h.e_phnum = 0; }},
        {"program headers past the end", [](THeader& h) { h.e_phoff = ~TOffset{0} - 8; }},
        {"section header size", [](THeader& h) { h.e_shentsize += 8; }},
        {"section headers past the end", [](THeader& h) { h.e_shoff = ~TOffset{0} - 8; }},
        {"too many section headers", [](THeader& h) { h.e_shnum = 0xFF00; }},
        {"a section count but no table", [](THeader& h) { h.e_shoff = 0; }},
    };
    for (const auto& row : rows)
        EXPECT_FALSE(Check(CopyWithHeader(row.change))) << row.what;
}

TEST_F(SharedObjectFileTest, WhatIsNoRegularFileFails) {
    const fs::path fifo = temp_.Path() / "fifo.dll";
    // Nobody ever opens this FIFO for writing.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(temp_.Path() / "folder.dll");
    // A folder opens for reading without error, so its refusal has to come from the check itself.
    // Reads from /dev/null end at once, and those from /dev/zero never do.
    for (const fs::path& path :
         {fifo, temp_.Path() / "folder.dll", fs::path("/dev/null"), fs::path("/dev/zero"),
          fs::path(LINTUVO_NOT_A_LIBRARY_VOICE_MODULE)})
        EXPECT_FALSE(Check(path)) << path;
}

} // namespace
