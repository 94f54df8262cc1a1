// Uninstall.exe: what the entry among the installed programs runs. NSIS's own uninstaller
// (Uninstall.dat beside it) would copy itself into the Temp folder, start the copy and return at
// once, so that a script or a package manager checking right after would still find everything
// in place. This one makes that copy itself, runs it on the installation folder and returns only
// when it has ended, with its exit code. The copy moves this program out of the folder before it
// removes the rest, so that the folder itself can go. Where it cannot be moved (the Temp folder is
// on another drive), a copy of it removes its file and the folder as soon as it has ended.
//
// It acts only on the installation it belongs to: the folder it stands in, which the entry among
// the installed programs must name. Anything else, or an argument it does not understand, is
// refused with nothing removed. Everyone's installation it removes elevated: without an
// administrator's rights it starts itself again so, which brings up Windows' prompt.
#include "app/windows/installer/Elevation.h"
#include "app/windows/installer/UninstallCommand.h"
#include "platform/Windows.h"

#include <shlobj.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr DWORD kLongPath = 32768;

// Exit codes of its own (Windows has no error code from 241 to 253), besides NSIS's
// uninstaller's.
constexpr DWORD kCancelled = 1;
constexpr DWORD kRefused = 2;
constexpr DWORD kNoFolderForCopy = 242;
constexpr DWORD kUninstallerDamaged = 243;

constexpr wchar_t kEntryKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lintuvo";

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

std::wstring OwnPath() {
    std::wstring path(kLongPath, L'\0');
    DWORD length = GetModuleFileNameW(nullptr, path.data(), kLongPath);
    path.resize(length < kLongPath ? length : 0);
    return path;
}

// The absolute path, without a separator at its end; empty when it has none.
std::wstring FullPath(const std::wstring& path) {
    if (path.empty())
        return {};
    std::wstring full(kLongPath, L'\0');
    DWORD length = GetFullPathNameW(path.c_str(), kLongPath, full.data(), nullptr);
    if (length == 0 || length >= kLongPath)
        return {};
    full.resize(length);
    while (full.size() > 3 && full.back() == L'\\')
        full.pop_back();
    return full;
}

bool SameText(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

bool SameFolder(const std::wstring& a, const std::wstring& b) {
    std::wstring fullA = FullPath(a), fullB = FullPath(b);
    return !fullA.empty() && SameText(fullA, fullB);
}

// `path` is `folder` or lies inside it, as the text has it.
bool IsInside(const std::wstring& path, const std::wstring& folder) {
    std::wstring inner = FullPath(path), outer = FullPath(folder);
    if (inner.empty() || outer.empty())
        return true; // not trusted to lie elsewhere
    if (SameText(inner, outer))
        return true;
    if (outer.back() != L'\\')
        outer += L'\\';
    return inner.size() > outer.size() && SameText(inner.substr(0, outer.size()), outer);
}

std::wstring InstallLocation(HKEY root) {
    wchar_t value[kLongPath];
    DWORD size = sizeof value;
    if (RegGetValueW(root, kEntryKey, L"InstallLocation", RRF_RT_REG_SZ, nullptr, value, &size) !=
        ERROR_SUCCESS)
        return {};
    return value;
}

// Where the copy of the uninstaller may run, in order: the Temp folder the process was given,
// when it was given one (unset, Windows would fall back on the profile folder itself); the one the
// account keeps (expanded, as RegGetValue does for RRF_RT_REG_SZ); the one under the user's local application data, as Windows has it.
std::vector<std::wstring> CopyFolderCandidates() {
    std::vector<std::wstring> candidates;
    if (GetEnvironmentVariableW(L"TMP", nullptr, 0) || GetEnvironmentVariableW(L"TEMP", nullptr, 0)) {
        std::wstring temp(MAX_PATH + 1, L'\0');
        DWORD length = GetTempPathW(MAX_PATH + 1, temp.data());
        if (length > 0 && length <= MAX_PATH)
            candidates.push_back(temp.substr(0, length));
    }
    for (const wchar_t* name : {L"TMP", L"TEMP"}) {
        wchar_t value[MAX_PATH];
        DWORD size = sizeof value;
        if (RegGetValueW(HKEY_CURRENT_USER, L"Environment", name, RRF_RT_REG_SZ,
                         nullptr, value, &size) == ERROR_SUCCESS)
            candidates.push_back(value);
    }
    wchar_t local[MAX_PATH];
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, local)))
        candidates.push_back(std::wstring(local) + L"\\Temp");
    return candidates;
}

// A folder of its own in a Temp folder, new, so that nothing else put there runs with it; never
// inside the installation, which it would keep from being removed.
std::wstring NewTempFolder(const std::wstring& installation) {
    for (const std::wstring& candidate : CopyFolderCandidates()) {
        std::wstring temp = FullPath(candidate);
        const DWORD attributes = GetFileAttributesW(temp.c_str());
        if (temp.empty() || attributes == INVALID_FILE_ATTRIBUTES ||
            !(attributes & FILE_ATTRIBUTE_DIRECTORY) || IsInside(temp, installation))
            continue;
        if (temp.back() != L'\\')
            temp += L'\\';
        for (unsigned attempt = 0; attempt < 100; ++attempt) {
            std::wstring folder = temp + L"~lintuvo-uninstall-" +
                                  std::to_wstring(GetCurrentProcessId() + attempt) + L".tmp";
            if (folder.size() + 1 + 14 >= MAX_PATH) // with the copy's "\Uninstall.exe"
                break;
            if (CreateDirectoryW(folder.c_str(), nullptr))
                return folder;
            if (GetLastError() != ERROR_ALREADY_EXISTS)
                break;
        }
    }
    return {};
}

// NSIS's uninstaller: a program file, not missing, empty or cut short to nothing.
bool LooksLikeAProgram(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    char start[2] = {};
    DWORD got = 0;
    bool program = ReadFile(file, start, 2, &got, nullptr) && got == 2 && start[0] == 'M' &&
                   start[1] == 'Z';
    CloseHandle(file);
    return program;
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

// Asked by a person rather than a script: they see why nothing happened, in Chinese first.
void Say(bool silent, const wchar_t* text) {
    if (!silent)
        MessageBoxW(nullptr, text, L"Lintuvo", MB_OK | MB_ICONSTOP);
}

// What kept the uninstaller from running, in Windows' own words.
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

std::vector<char> ContentOf(const std::wstring& path) {
    std::vector<char> content;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return content;
    LARGE_INTEGER size{};
    DWORD got = 0;
    if (GetFileSizeEx(file, &size) && size.QuadPart < (64 << 20)) {
        content.resize(static_cast<std::size_t>(size.QuadPart));
        if (!ReadFile(file, content.data(), static_cast<DWORD>(content.size()), &got, nullptr) ||
            got != content.size())
            content.clear();
    }
    CloseHandle(file);
    return content;
}

bool SameContent(const std::wstring& a, const std::wstring& b) {
    std::vector<char> first = ContentOf(a);
    return !first.empty() && first == ContentOf(b);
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
    // Only a copy of this program, in a folder whose uninstaller has gone.
    std::wstring left = folder + L"\\Uninstall.exe";
    if (GetFileAttributesW((folder + L"\\Uninstall.dat").c_str()) != INVALID_FILE_ATTRIBUTES ||
        !SameContent(OwnPath(), left))
        return kRefused;
    DeleteSoon(left);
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

// The arguments it passes on to the uninstaller for its installation, in `scope` ("/AllUsers" or
// "/CurrentUser"), or none when it is not one that it may remove.
bool CheckInstallation(const TUninstallArguments& given, const std::wstring& installation,
                       std::wstring& scope) {
    if (!given.folder.empty() && !SameFolder(given.folder, installation))
        return false;
    if (given.scope != TScope::CurrentUser &&
        SameFolder(InstallLocation(HKEY_LOCAL_MACHINE), installation)) {
        scope = L"/AllUsers";
        return true;
    }
    if (given.scope != TScope::AllUsers &&
        SameFolder(InstallLocation(HKEY_CURRENT_USER), installation)) {
        scope = L"/CurrentUser";
        return true;
    }
    return false;
}

constexpr wchar_t kNotThisInstallation[] =
    L"這個解除安裝程式只能移除它所在資料夾裡的 Lintuvo，而且只接受 /S、/AllUsers 或 "
    L"/CurrentUser。沒有移除任何東西。\n\n"
    L"This uninstaller removes only the Lintuvo installed in its own folder, and takes only /S, "
    L"/AllUsers or /CurrentUser. Nothing was removed.";
constexpr wchar_t kNoFolder[] =
    L"找不到可以暫時存放解除安裝程式的資料夾（暫存資料夾不存在、不是資料夾，或在 Lintuvo 的資料夾裡）。"
    L"沒有移除任何東西。\n\n"
    L"No folder was found for the uninstaller to run from (the Temp folder is missing, is not a "
    L"folder, or lies inside Lintuvo's folder). Nothing was removed.";
constexpr wchar_t kDamaged[] =
    L"Lintuvo 的解除安裝程式（Uninstall.dat）不見了或已損壞。沒有移除任何東西。請重新安裝 "
    L"Lintuvo，再移除它。\n\n"
    L"Lintuvo's uninstaller (Uninstall.dat) is missing or damaged. Nothing was removed. Please "
    L"install Lintuvo again, then remove it.";

// The uninstaller's exit code, or a code of its own for what kept it from running.
DWORD Uninstall(std::wstring_view arguments) {
    auto given = ParseUninstallArguments(arguments);
    const bool silent = given ? given->silent : IsSilent(arguments);
    std::wstring self = OwnPath();
    std::wstring installation = FolderOf(self);
    std::wstring scope;
    if (!given || self.empty() || !CheckInstallation(*given, installation, scope)) {
        Say(silent, kNotThisInstallation);
        return kRefused;
    }
    if (scope == L"/AllUsers" && !IsElevated()) {
        // Out of the installation's folder, which it would keep from being removed.
        wchar_t system[MAX_PATH];
        UINT length = GetSystemDirectoryW(system, MAX_PATH);
        std::wstring outside = length && length < MAX_PATH ? system : FolderOf(installation);
        SetCurrentDirectoryW(outside.c_str());
        DWORD code = RunElevated(self, (silent ? L"/S " : L"") + scope, outside);
        if (code == ERROR_CANCELLED)
            return kCancelled;
        return code;
    }
    std::wstring uninstaller = installation + L"\\Uninstall.dat";
    if (!LooksLikeAProgram(uninstaller)) {
        Say(silent, kDamaged);
        return kUninstallerDamaged;
    }
    std::wstring temp = NewTempFolder(installation);
    if (temp.empty()) {
        Say(silent, kNoFolder);
        return kNoFolderForCopy;
    }
    const std::wstring passed = (silent ? L"/S " : L"") + scope;
    // Out of the installation folder, which a current folder would keep from being removed.
    SetCurrentDirectoryW(temp.c_str());
    std::wstring copy = temp + L"\\Un.exe";
    DWORD code = ERROR_GEN_FAILURE;
    bool ran = false;
    if (!CopyFileW(uninstaller.c_str(), copy.c_str(), TRUE))
        code = GetLastError();
    else
        ran = RunAndWait(copy, InPlaceCommand(copy, passed, installation), temp, code);
    if (!ran && code == ERROR_BAD_EXE_FORMAT) {
        Say(silent, kDamaged);
        code = kUninstallerDamaged;
    } else if (!ran) {
        Report(code, passed);
    }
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
