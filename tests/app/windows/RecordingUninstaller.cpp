// Stands in for NSIS's uninstaller (Uninstall.dat) under the waiting Uninstall.exe: writes what it
// was started with to the file that LINTUVO_RECORD names (its command line, its own path and its
// current folder, a line each), then, with LINTUVO_REMOVE set, does what the real one does to the
// folder that follows "_?=": moves Uninstall.exe out beside itself (unless it is "stay", as when
// the Temp folder is on another drive), deletes Uninstall.dat and removes the folder. Ends with the exit code LINTUVO_EXIT_CODE, after LINTUVO_DELAY_MS, and
// writes "done" last, so that a caller that returned early finds no such line.
#include "platform/Windows.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::wstring Variable(const wchar_t* name) {
    wchar_t value[4096];
    DWORD length = GetEnvironmentVariableW(name, value, 4096);
    return length && length < 4096 ? std::wstring(value, length) : std::wstring();
}

std::string Utf8(const std::wstring& text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                   0, nullptr, nullptr);
    std::string bytes(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    return bytes;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    std::wstring line = GetCommandLineW();
    wchar_t self[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    wchar_t current[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, current);
    std::ofstream record(std::filesystem::path(Variable(L"LINTUVO_RECORD")), std::ios::binary);
    record << Utf8(line) << '\n' << Utf8(std::wstring(self, length)) << '\n' << Utf8(current) << '\n';
    record.flush();

    if (std::wstring remove = Variable(L"LINTUVO_REMOVE"); !remove.empty()) {
        std::wstring folder = line.substr(line.rfind(L"_?=") + 3);
        std::wstring own = std::wstring(self, length);
        std::wstring beside = own.substr(0, own.find_last_of(L'\\')) + L"\\Uninstall.exe";
        bool moved = remove != L"stay" &&
                     MoveFileW((folder + L"\\Uninstall.exe").c_str(), beside.c_str());
        bool deleted = DeleteFileW((folder + L"\\Uninstall.dat").c_str());
        bool removed = RemoveDirectoryW(folder.c_str());
        record << "moved " << moved << " deleted " << deleted << " removed " << removed << '\n';
    }
    std::wstring delay = Variable(L"LINTUVO_DELAY_MS");
    Sleep(delay.empty() ? 0 : std::stoul(delay));
    record << "done\n";
    std::wstring code = Variable(L"LINTUVO_EXIT_CODE");
    return code.empty() ? 0 : std::stoi(code);
}
