// The record of what the setup wrote, on real files under wine: a file is as recorded only with
// its path, size and SHA-256 all as written, and a record that is damaged names nothing.
#include "app/windows/installer/InstallRecord.h"
#include "app/windows/installer/InstallFolder.h"
#include "tests/fixtures/TempFolder.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class InstallRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = fs::path(temp_.Path().wstring()).make_preferred();
        record_ = (base_ / L"Installed.txt").wstring();
        file_ = (base_ / L"README 說明.txt").wstring();
        Write(file_, "the setup's read-me\r\n");
    }

    static void Write(const std::wstring& path, const std::string& bytes) {
        std::ofstream(fs::path(path), std::ios::binary) << bytes;
    }

    static std::string Read(const std::wstring& path) {
        std::ifstream in(fs::path(path), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    TTempFolder temp_;
    fs::path base_;
    std::wstring record_, file_;
};

TEST_F(InstallRecordTest, AFileIsAsRecordedOnlyWhileItsSizeAndContentAreAsWritten) {
    ASSERT_EQ(RecordFile(record_.c_str(), file_.c_str()), 0);
    EXPECT_EQ(IsAsRecorded(record_.c_str(), file_.c_str()), 1);
    // Its name in another case is the same file, as Windows compares names.
    std::wstring upper = file_;
    for (auto& c : upper)
        c = static_cast<wchar_t>(towupper(c));
    EXPECT_EQ(IsAsRecorded(record_.c_str(), upper.c_str()), 1);
    struct {
        const char* what;
        std::string bytes;
    } const changes[] = {{"same size, other bytes", "the family's read-me\r\n"},
                         {"longer", "the setup's read-me\r\nand a note\r\n"},
                         {"empty", ""}};
    for (const auto& change : changes) {
        Write(file_, change.bytes);
        EXPECT_EQ(IsAsRecorded(record_.c_str(), file_.c_str()), 0) << change.what;
    }
    Write(file_, "the setup's read-me\r\n");
    EXPECT_EQ(IsAsRecorded(record_.c_str(), file_.c_str()), 1);
    fs::remove(file_);
    EXPECT_EQ(IsAsRecorded(record_.c_str(), file_.c_str()), 0);
}

TEST_F(InstallRecordTest, NeitherAFileNotInItNorAFolderNorAMissingRecordIsAsRecorded) {
    std::wstring other = (base_ / L"LICENSE.txt").wstring();
    Write(other, "the setup's read-me\r\n"); // the same bytes under another name
    EXPECT_EQ(IsAsRecorded(record_.c_str(), file_.c_str()), 0); // no record yet
    ASSERT_EQ(RecordFile(record_.c_str(), file_.c_str()), 0);
    EXPECT_EQ(IsAsRecorded(record_.c_str(), other.c_str()), 0);
    fs::create_directory(base_ / L"folder");
    EXPECT_NE(RecordFile(record_.c_str(), (base_ / L"folder").wstring().c_str()), 0);
    EXPECT_EQ(IsAsRecorded(record_.c_str(), (base_ / L"folder").wstring().c_str()), 0);
}

TEST_F(InstallRecordTest, ItsLinesArePathSizeAndSha256AndADamagedLineNamesNothing) {
    Write(file_, "abc");
    ASSERT_EQ(RecordFile(record_.c_str(), file_.c_str()), 0);
    std::string line = Read(record_);
    // SHA-256 of "abc", as published with the algorithm.
    const std::string abc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    std::wstring wide = file_;
    int size = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(size - 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, utf8.data(), size, nullptr, nullptr);
    EXPECT_EQ(line, abc + " 3 " + utf8 + "\r\n");
    for (const std::string& damaged :
         {line.substr(0, line.size() - 2),              // cut short
          abc.substr(1) + " 3 " + utf8 + "\r\n",        // a digit gone
          abc + " 4 " + utf8 + "\r\n",                  // another size
          abc + " x " + utf8 + "\r\n",                  // no size
          std::string(64, 'A') + " 3 " + utf8 + "\r\n"}) { // not lower-case hex
        Write(record_, damaged);
        EXPECT_EQ(IsAsRecorded(record_.c_str(), file_.c_str()), 0) << damaged;
    }
}

TEST_F(InstallRecordTest, RecordedSizeCountsEveryRecordedFileAndTheRecordInKibRoundedUp) {
    Write(file_, std::string(1500, 'x'));
    std::wstring other = (base_ / L"Lintuvo.exe").wstring();
    Write(other, std::string(2048, 'y'));
    ASSERT_EQ(RecordFile(record_.c_str(), file_.c_str()), 0);
    ASSERT_EQ(RecordFile(record_.c_str(), other.c_str()), 0);
    const auto bytes = 1500 + 2048 + fs::file_size(record_);
    EXPECT_EQ(RecordedSize(record_.c_str()), static_cast<int>((bytes + 1023) / 1024));
}

TEST(HoldsFilesTest, OnlyAnEmptyOrMissingFolderHoldsNothing) {
    TTempFolder temp;
    fs::path base = fs::path(temp.Path().wstring()).make_preferred();
    EXPECT_EQ(HoldsFiles(base.wstring().c_str()), 0);
    EXPECT_EQ(HoldsFiles((base / L"missing").wstring().c_str()), 0);
    EXPECT_EQ(HoldsFiles((base / L"missing" / L"deeper").wstring().c_str()), 0);
    fs::create_directory(base / L"empty");
    EXPECT_EQ(HoldsFiles((base / L"empty").wstring().c_str()), 0);
    fs::create_directory(base / L"holding");
    fs::create_directory(base / L"holding" / L"sub");
    EXPECT_EQ(HoldsFiles((base / L"holding").wstring().c_str()), 1);
    std::ofstream(base / L"a file") << "x";
    EXPECT_EQ(HoldsFiles((base / L"a file").wstring().c_str()), 1);
    EXPECT_EQ(HoldsFiles(base.wstring().c_str()), 1);
    EXPECT_EQ(HoldsFiles(L""), 1);
}

} // namespace
