// Uninstall.exe: what the entry among the installed programs runs. NSIS's own uninstaller
// (Uninstall.dat beside it) would copy itself into the Temp folder, start the copy and return at
// once, so that a script or a package manager checking right after would still find everything
// in place. This one makes that copy itself, runs it on the installation folder and returns only
// when it has ended, with its exit code. The copy moves this program out of the folder before it
// removes the rest, so that the folder itself can go. Where it cannot be moved (the Temp folder is
// on another drive), a copy of it removes its file and the folder as soon as it has ended.
#include "app/windows/installer/UninstallCommand.h"
#include "platform/Windows.h"

#include <cstdint>
#include <string>

namespace {

constexpr DWORD kLongPath = 32768;

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

std::wstring OwnPath() {
    std::wstring path(kLongPath, L'\0');
    DWORD length = GetModuleFileNameW(nullptr, path.data(), kLongPath);
    path.resize(length < kLongPath ? length : 0);
    return path;
}

// A folder of its own in the Temp folder, new, so that nothing else put there runs with it.
std::wstring NewTempFolder() {
    std::wstring temp(MAX_PATH + 1, L'\0');
    DWORD length = GetTempPathW(MAX_PATH + 1, temp.data());
    if (length == 0 || length > MAX_PATH)
        return {};
    temp.resize(length);
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        std::wstring folder = temp + L"~lintuvo-uninstall-" +
                              std::to_wstring(GetCurrentProcessId() + attempt) + L".tmp";
        if (CreateDirectoryW(folder.c_str(), nullptr))
            return folder;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return {};
    }
    return {};
}

// Runs the command from `folder` and waits for it: true with its exit code, or false with the
// error that kept it from running.
bool RunAndWait(const std::wstring& program, std::wstring command, const std::wstring& folder,
                DWORD& code) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &process)) {
        code = GetLastError();
        return false;
    }
    CloseHandle(process.hThread);
    bool ended = WaitForSingleObject(process.hProcess, INFINITE) == WAIT_OBJECT_0 &&
                 GetExitCodeProcess(process.hProcess, &code);
    if (!ended)
        code = GetLastError();
    CloseHandle(process.hProcess);
    return ended;
}

// The copy's file, once it has ended; Windows may hold it for a moment after the process is gone.
void DeleteSoon(const std::wstring& path) {
    for (int attempt = 0; attempt < 50 && !DeleteFileW(path.c_str()); ++attempt) {
        if (GetLastError() == ERROR_FILE_NOT_FOUND)
            return;
        Sleep(100);
    }
}

// Asked by a person rather than a script: they see why nothing happened, in Windows' own words.
void Report(DWORD error, std::wstring_view arguments) {
    if (IsSilent(arguments))
        return;
    wchar_t* text = nullptr;
    if (FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                           FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr)) {
        MessageBoxW(nullptr, text, L"Lintuvo", MB_OK | MB_ICONSTOP);
        LocalFree(text);
    }
}

constexpr std::wstring_view kRemoveAfter = L"/RemoveAfter=";

// Started as "/RemoveAfter=<handle> <folder>" with an inherited handle of the Uninstall.exe that
// is to go: once that has ended, its file, then the folder if nothing else is left in it.
DWORD RemoveAfter(std::wstring_view arguments) {
    arguments.remove_prefix(kRemoveAfter.size());
    std::size_t blank = arguments.find(L' ');
    if (blank == std::wstring_view::npos)
        return ERROR_INVALID_PARAMETER;
    std::uintptr_t value = 0;
    for (wchar_t digit : arguments.substr(0, blank)) {
        if (digit < L'0' || digit > L'9')
            return ERROR_INVALID_PARAMETER;
        value = value * 10 + static_cast<std::uintptr_t>(digit - L'0');
    }
    std::wstring folder(arguments.substr(blank + 1));
    HANDLE ended = reinterpret_cast<HANDLE>(value);
    if (WaitForSingleObject(ended, INFINITE) != WAIT_OBJECT_0)
        return GetLastError();
    CloseHandle(ended);
    DeleteSoon(folder + L"\\Uninstall.exe");
    RemoveDirectoryW(folder.c_str());
    return 0;
}

// This program's file stayed in the folder that the uninstaller emptied: a copy of it in `temp`
// removes it once this one has ended. Whether it started.
bool RemoveWhenEnded(const std::wstring& self, const std::wstring& installation,
                     const std::wstring& temp) {
    std::wstring remover = temp + L"\\Uninstall.exe";
    HANDLE own = nullptr;
    if (!CopyFileW(self.c_str(), remover.c_str(), TRUE) ||
        !DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &own,
                         SYNCHRONIZE, TRUE, 0))
        return false;
    std::wstring command = L"\"" + remover + L"\" " + std::wstring(kRemoveAfter) +
                           std::to_wstring(reinterpret_cast<std::uintptr_t>(own)) + L" " +
                           installation;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    bool started = CreateProcessW(remover.c_str(), command.data(), nullptr, nullptr, TRUE,
                                  DETACHED_PROCESS, nullptr, FolderOf(temp).c_str(), &startup,
                                  &process);
    CloseHandle(own);
    if (!started) {
        DeleteFileW(remover.c_str());
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

// The uninstaller's exit code, or the error that kept it from running (shown to a person).
DWORD Uninstall(std::wstring_view arguments) {
    DWORD error = ERROR_PATH_NOT_FOUND;
    std::wstring self = OwnPath();
    std::wstring installation = FolderOf(self);
    std::wstring uninstaller = installation + L"\\Uninstall.dat";
    std::wstring temp;
    if (self.empty() || GetFileAttributesW(uninstaller.c_str()) == INVALID_FILE_ATTRIBUTES ||
        (temp = NewTempFolder()).empty()) {
        error = GetLastError() ? GetLastError() : error;
        Report(error, arguments);
        return error;
    }
    // Out of the installation folder, which a current folder would keep from being removed.
    SetCurrentDirectoryW(temp.c_str());
    std::wstring copy = temp + L"\\Un.exe";
    DWORD code = ERROR_GEN_FAILURE;
    bool ran = false;
    if (!CopyFileW(uninstaller.c_str(), copy.c_str(), TRUE))
        code = GetLastError();
    else
        ran = RunAndWait(copy, InPlaceCommand(copy, arguments, installation), temp, code);
    if (!ran)
        Report(code, arguments);
    DeleteSoon(copy);
    SetCurrentDirectoryW(FolderOf(temp).c_str());
    bool uninstalled = GetFileAttributesW(uninstaller.c_str()) == INVALID_FILE_ATTRIBUTES;
    bool left = GetFileAttributesW(self.c_str()) != INVALID_FILE_ATTRIBUTES;
    // Left behind when this program, or its remover, is in there: neither can delete its own file.
    if (!(uninstalled && left && RemoveWhenEnded(self, installation, temp)))
        RemoveDirectoryW(temp.c_str());
    return code;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    std::wstring_view arguments = ArgumentsOf(GetCommandLineW());
    if (arguments.starts_with(kRemoveAfter))
        return static_cast<int>(RemoveAfter(arguments));
    return static_cast<int>(Uninstall(arguments));
}
