// Prints the texts of the open message boxes that bear a title, one line of UTF-8 each, so that
// a test can read a box another program shows; exits 1 when no such box is open.
// Usage: ReadMessageBox TITLE   (TITLE in UTF-8)
#include "platform/Windows.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::wstring WideFromUtf8(const char* utf8) {
    std::wstring wide(std::char_traits<char>::length(utf8) + 1, L'\0');
    int length =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), static_cast<int>(wide.size()));
    wide.resize(length > 0 ? length - 1 : 0);
    return wide;
}

std::string Utf8(const std::wstring& wide) {
    std::string utf8(wide.size() * 3 + 1, '\0');
    int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, utf8.data(),
                                       static_cast<int>(utf8.size()), nullptr, nullptr);
    utf8.resize(length > 0 ? length - 1 : 0);
    return utf8;
}

std::wstring TextOf(HWND window) {
    wchar_t text[1024] = {};
    ::GetWindowTextW(window, text, 1024);
    return text;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    return name;
}

struct TSearch {
    std::wstring title;
    std::vector<std::wstring> texts;
    int boxes = 0;
};

BOOL CALLBACK ReadStatic(HWND child, LPARAM search) {
    if (ClassOf(child) == L"Static" && !TextOf(child).empty())
        reinterpret_cast<TSearch*>(search)->texts.push_back(TextOf(child));
    return TRUE;
}

BOOL CALLBACK ReadBox(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<TSearch*>(parameter);
    if (ClassOf(window) == L"#32770" && ::IsWindowVisible(window) &&
        TextOf(window) == search->title) {
        ++search->boxes;
        ::EnumChildWindows(window, &ReadStatic, parameter);
    }
    return TRUE;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ReadMessageBox TITLE\n");
        return 2;
    }
    TSearch search;
    search.title = WideFromUtf8(argv[1]);
    ::EnumWindows(&ReadBox, reinterpret_cast<LPARAM>(&search));
    for (const std::wstring& text : search.texts)
        std::printf("%s\n", Utf8(text).c_str());
    return search.boxes > 0 ? 0 : 1;
}
