// Reads the resources back from the built Lintuvo.exe through the system's own loader and version
// functions, and checks them byte by byte against what the program must carry.
#include "platform/Windows.h"
#include "platform/sysutils/Cp950.h"
#include "platform/sysutils/Cp950Wide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr WORD kChineseTaiwan = 0x0404;
constexpr WORD kBig5 = 950;

std::wstring Widen(const char* path) {
    int n = ::MultiByteToWideChar(CP_UTF8, 0, path, -1, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, path, -1, out.data(), n);
    out.resize(static_cast<std::size_t>(n - 1));
    return out;
}

const std::wstring kExe = Widen(LINTUVO_EXE);

// The executable mapped as data: nothing of it runs, its resources are read as the shell reads
// them.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        module_ = ::LoadLibraryExW(kExe.c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module_, nullptr) << "cannot map " LINTUVO_EXE ", error " << ::GetLastError();
    }
    void TearDown() override {
        if (module_)
            ::FreeLibrary(module_);
    }

    std::span<const std::uint8_t> Resource(LPCWSTR type, LPCWSTR name, WORD language) const {
        HRSRC found = ::FindResourceExW(module_, type, name, language);
        if (!found)
            return {};
        HGLOBAL loaded = ::LoadResource(module_, found);
        auto* bytes = static_cast<const std::uint8_t*>(::LockResource(loaded));
        return {bytes, ::SizeofResource(module_, found)};
    }

    HMODULE module_ = nullptr;
};

// The layout of an icon group resource (the .ico directory with resource ids for the images).
#pragma pack(push, 2)
struct GroupIconDir {
    WORD reserved;
    WORD type;
    WORD count;
};
struct GroupIconEntry {
    BYTE width;
    BYTE height;
    BYTE colorCount;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytesInRes;
    WORD id;
};
#pragma pack(pop)

// The standard 16-colour palette of Windows, in its usual order, as blue, green, red.
constexpr std::uint8_t kStandardPalette[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0x80}, {0x00, 0x80, 0x00}, {0x00, 0x80, 0x80},
    {0x80, 0x00, 0x00}, {0x80, 0x00, 0x80}, {0x80, 0x80, 0x00}, {0xC0, 0xC0, 0xC0},
    {0x80, 0x80, 0x80}, {0x00, 0x00, 0xFF}, {0x00, 0xFF, 0x00}, {0x00, 0xFF, 0xFF},
    {0xFF, 0x00, 0x00}, {0xFF, 0x00, 0xFF}, {0xFF, 0xFF, 0x00}, {0xFF, 0xFF, 0xFF},
};

TEST_F(ResourcesTest, MainIconHasTwoSixteenColourImagesWithoutTransparency) {
    auto group = Resource(RT_GROUP_ICON, L"MAINICON", kChineseTaiwan);
    ASSERT_GE(group.size(), sizeof(GroupIconDir)) << "no icon group MAINICON in language 0x0404";
    GroupIconDir dir;
    std::memcpy(&dir, group.data(), sizeof dir);
    EXPECT_EQ(dir.type, 1);
    ASSERT_EQ(dir.count, 2);
    ASSERT_EQ(group.size(), sizeof dir + 2 * sizeof(GroupIconEntry));

    std::vector<int> sizes;
    for (int i = 0; i < dir.count; ++i) {
        GroupIconEntry entry;
        std::memcpy(&entry, group.data() + sizeof dir + i * sizeof entry, sizeof entry);
        int size = entry.width;
        sizes.push_back(size);
        SCOPED_TRACE("image " + std::to_string(size) + "x" + std::to_string(entry.height));
        EXPECT_EQ(entry.height, entry.width);
        EXPECT_EQ(entry.colorCount, 16);
        EXPECT_EQ(entry.bitCount, 4);

        auto image = Resource(RT_ICON, MAKEINTRESOURCEW(entry.id), kChineseTaiwan);
        ASSERT_EQ(image.size(), entry.bytesInRes);
        BITMAPINFOHEADER header;
        ASSERT_GE(image.size(), sizeof header);
        std::memcpy(&header, image.data(), sizeof header);
        EXPECT_EQ(header.biSize, sizeof header);
        EXPECT_EQ(header.biWidth, size);
        EXPECT_EQ(header.biHeight, 2 * size); // the colour image and the mask below it
        EXPECT_EQ(header.biPlanes, 1);
        EXPECT_EQ(header.biBitCount, 4);
        EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));

        const std::size_t paletteSize = 16 * 4;
        const std::size_t colourRow = ((size * 4 + 31) / 32) * 4;
        const std::size_t maskRow = ((size + 31) / 32) * 4;
        ASSERT_EQ(image.size(), header.biSize + paletteSize + size * (colourRow + maskRow));
        auto palette = image.subspan(header.biSize, paletteSize);
        for (int c = 0; c < 16; ++c) {
            EXPECT_EQ(palette[c * 4 + 0], kStandardPalette[c][0]) << "colour " << c;
            EXPECT_EQ(palette[c * 4 + 1], kStandardPalette[c][1]) << "colour " << c;
            EXPECT_EQ(palette[c * 4 + 2], kStandardPalette[c][2]) << "colour " << c;
        }
        auto mask = image.subspan(header.biSize + paletteSize + size * colourRow);
        std::size_t opaque = 0;
        for (auto b : mask)
            opaque += b == 0 ? 1 : 0;
        EXPECT_EQ(opaque, mask.size()) << "the AND mask makes some pixels transparent";
    }
    EXPECT_EQ(sizes, (std::vector<int>{32, 16}));
}

// The window's own icon is loaded from the same resource by name at both sizes.
TEST_F(ResourcesTest, MainIconLoadsAtBothSizes) {
    for (int size : {32, 16}) {
        HANDLE icon = ::LoadImageW(module_, L"MAINICON", IMAGE_ICON, size, size, 0);
        ASSERT_NE(icon, nullptr) << size;
        ICONINFO info{};
        ASSERT_TRUE(::GetIconInfo(static_cast<HICON>(icon), &info));
        BITMAP colour{};
        ASSERT_NE(::GetObjectW(info.hbmColor, sizeof colour, &colour), 0);
        EXPECT_EQ(colour.bmWidth, size);
        EXPECT_EQ(colour.bmHeight, size);
        ::DeleteObject(info.hbmColor);
        ::DeleteObject(info.hbmMask);
        ::DestroyIcon(static_cast<HICON>(icon));
    }
}

std::vector<std::uint8_t> VersionBlock() {
    DWORD ignored = 0;
    DWORD size = ::GetFileVersionInfoSizeW(kExe.c_str(), &ignored);
    std::vector<std::uint8_t> block(size);
    if (size == 0 || !::GetFileVersionInfoW(kExe.c_str(), 0, size, block.data()))
        block.clear();
    return block;
}

TEST(VersionRecordTest, FixedPartIsVersionOneOfAPrivateBuildOfAWindowsApplication) {
    auto block = VersionBlock();
    ASSERT_FALSE(block.empty()) << "no version record";
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_EQ(length, sizeof *fixed);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000000u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000000u);
    EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, static_cast<DWORD>(VS_FF_PRIVATEBUILD));
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST(VersionRecordTest, OnlyTranslationIsChineseTaiwanInCodePage950) {
    auto block = VersionBlock();
    ASSERT_FALSE(block.empty());
    WORD* translation = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                                 reinterpret_cast<void**>(&translation), &length));
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], kChineseTaiwan);
    EXPECT_EQ(translation[1], kBig5);
}

// The expected entries, written here in UTF-8 and turned into code page 950 bytes: a text that has
// no code page 950 form fails before it is compared.
const std::map<std::wstring, std::string> kStrings = {
    {L"Comments", "有任何意見，歡迎告訴 Vorkasi。"},
    {L"CompanyName", "Vorkasi"},
    {L"FileDescription", "教小朋友認識 0 到 100 的數字"},
    {L"FileVersion", "1.0.0.0"},
    {L"InternalName", "Lintuvo.exe"},
    {L"LegalCopyright", "版權所有 (C) Vorkasi"},
    {L"LegalTrademarks", "Lintuvo 是 Vorkasi 的商標。"},
    {L"OriginalFilename", "Lintuvo.exe"},
    {L"PrivateBuild",
     "這是給「Vorkasi」的網友專用的小程式。配合「自然輸入法」語音模組，可以發出數字的聲音，"
     "讓小寶寶玩起來更有趣。在一開始程式會叫出自然輸入法，請按 Ctrl-Space "
     "將自然輸入法隱藏後，即可使用。"},
    {L"ProductName", "Lintuvo"},
    {L"ProductVersion", "1.0.0.0"},
};

TEST(VersionRecordTest, EveryStringEntryIsTheCodePage950Text) {
    auto block = VersionBlock();
    ASSERT_FALSE(block.empty());
    for (const auto& [key, utf8] : kStrings) {
        SCOPED_TRACE(utf8);
        auto cp950 = Utf8ToCp950(utf8);
        ASSERT_TRUE(cp950) << "expected text has no code page 950 form";
        auto expected = Cp950ToWide(*cp950);
        ASSERT_TRUE(expected);

        std::wstring path = L"\\StringFileInfo\\040403B6\\" + key;
        wchar_t* value = nullptr;
        UINT length = 0;
        ASSERT_TRUE(
            ::VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length))
            << "entry missing";
        std::wstring actual(value, ::wcsnlen(value, length));
        EXPECT_EQ(actual, *expected);
        auto back = WideToCp950(actual);
        ASSERT_TRUE(back) << "stored text has no code page 950 form";
        EXPECT_EQ(*back, *cp950);
    }
}

// VerQueryValue cannot list the entries, so walk the record's tree to find every key it holds.
struct VersionNode {
    std::wstring key;
    std::span<const std::uint8_t> children;
};

std::vector<VersionNode> Children(std::span<const std::uint8_t> data) {
    auto align = [](std::size_t n) { return (n + 3) & ~std::size_t{3}; };
    std::vector<VersionNode> nodes;
    std::size_t at = 0;
    while (at + 6 <= data.size()) {
        WORD length, valueLength, type;
        std::memcpy(&length, data.data() + at, 2);
        std::memcpy(&valueLength, data.data() + at + 2, 2);
        std::memcpy(&type, data.data() + at + 4, 2);
        if (length < 6 || at + length > data.size())
            break;
        auto node = data.subspan(at, length);
        std::wstring key;
        std::size_t k = 6;
        for (; k + 1 < node.size(); k += 2) {
            wchar_t c = static_cast<wchar_t>(node[k] | node[k + 1] << 8);
            if (c == 0)
                break;
            key.push_back(c);
        }
        std::size_t value = align(k + 2);
        std::size_t valueBytes = type == 1 ? valueLength * 2u : valueLength;
        std::size_t next = std::min(align(value + valueBytes), node.size());
        nodes.push_back({key, node.subspan(next)});
        at += align(length);
    }
    return nodes;
}

TEST(VersionRecordTest, StringTableHoldsExactlyTheExpectedEntries) {
    auto block = VersionBlock();
    ASSERT_FALSE(block.empty());
    auto root = Children(block);
    ASSERT_EQ(root.size(), 1u);
    EXPECT_TRUE(root[0].key == L"VS_VERSION_INFO");
    std::vector<std::wstring> tables;
    std::vector<std::wstring> keys;
    for (const auto& info : Children(root[0].children)) {
        if (info.key != L"StringFileInfo")
            continue;
        for (const auto& table : Children(info.children)) {
            tables.push_back(table.key);
            for (const auto& entry : Children(table.children))
                keys.push_back(entry.key);
        }
    }
    EXPECT_EQ(tables, std::vector<std::wstring>{L"040403B6"});
    std::vector<std::wstring> expected;
    for (const auto& [key, text] : kStrings)
        expected.push_back(key);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, expected);
}

TEST_F(ResourcesTest, FormDescriptionIsTheSourceFile) {
    std::ifstream file(LINTUVO_FORM_SOURCE, std::ios::binary);
    ASSERT_TRUE(file) << "cannot read " LINTUVO_FORM_SOURCE;
    std::string source{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(source.empty());

    auto form = Resource(RT_RCDATA, L"TFORM1", kChineseTaiwan);
    ASSERT_FALSE(form.empty()) << "no RCDATA TFORM1 in language 0x0404";
    EXPECT_TRUE(std::string(form.begin(), form.end()) == source);
}

} // namespace
