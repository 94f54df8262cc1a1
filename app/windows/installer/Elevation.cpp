// Windows' answers for the elevation seam: the token's elevation, ShellExecuteEx's "runas", and
// the shell's token for a program started from an elevated process.
#include "app/windows/installer/Elevation.h"

#include <shellapi.h>
#include <tlhelp32.h>

#include <cwchar>

namespace {

class TOwnedHandle {
public:
    explicit TOwnedHandle(HANDLE handle = nullptr) : handle_(handle) {}
    ~TOwnedHandle() {
        if (handle_ && handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
    }
    TOwnedHandle(const TOwnedHandle&) = delete;
    TOwnedHandle& operator=(const TOwnedHandle&) = delete;
    HANDLE* Out() { return &handle_; }
    HANDLE Get() const { return handle_; }

private:
    HANDLE handle_;
};

// The process of the desktop's shell: the shell window's, or, where none is registered (as
// under Wine), Explorer's in this process's session.
DWORD ShellProcess() {
    DWORD shell = 0;
    if (HWND window = GetShellWindow())
        GetWindowThreadProcessId(window, &shell);
    if (shell)
        return shell;
    DWORD session = 0;
    if (!ProcessIdToSessionId(GetCurrentProcessId(), &session))
        return 0;
    TOwnedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more;
         more = Process32NextW(snapshot.Get(), &entry)) {
        DWORD its = 0;
        if (_wcsicmp(entry.szExeFile, L"explorer.exe") == 0 &&
            ProcessIdToSessionId(entry.th32ProcessID, &its) && its == session)
            return entry.th32ProcessID;
    }
    return 0;
}

} // namespace

bool IsElevated() {
    TOwnedHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Out()))
        return false;
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    return GetTokenInformation(token.Get(), TokenElevation, &elevation, sizeof elevation, &size) &&
           elevation.TokenIsElevated != 0;
}

DWORD RunElevated(const std::wstring& program, const std::wstring& arguments,
                  const std::wstring& folder) {
    SHELLEXECUTEINFOW run{};
    run.cbSize = sizeof run;
    run.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    run.lpVerb = L"runas";
    run.lpFile = program.c_str();
    run.lpParameters = arguments.c_str();
    run.lpDirectory = folder.c_str();
    run.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&run))
        return GetLastError() ? GetLastError() : ERROR_CANCELLED;
    if (!run.hProcess)
        return ERROR_INVALID_HANDLE;
    TOwnedHandle process(run.hProcess);
    DWORD code = ERROR_GEN_FAILURE;
    if (WaitForSingleObject(process.Get(), INFINITE) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process.Get(), &code))
        return GetLastError();
    return code;
}

DWORD StartAsUser(const std::wstring& program, const std::wstring& folder) {
    std::wstring command = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!IsElevated()) {
        if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            folder.c_str(), &startup, &process))
            return GetLastError();
    } else {
        // The desktop's shell runs as the signed-in user, unelevated: the program gets its token.
        DWORD shellProcess = ShellProcess();
        if (!shellProcess)
            return ERROR_NOT_FOUND;
        TOwnedHandle shellHandle(
            OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, shellProcess));
        TOwnedHandle shellToken, token;
        if (!shellHandle.Get() ||
            !OpenProcessToken(shellHandle.Get(), TOKEN_DUPLICATE, shellToken.Out()) ||
            !DuplicateTokenEx(shellToken.Get(),
                              TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY |
                                  TOKEN_ADJUST_DEFAULT | TOKEN_ADJUST_SESSIONID,
                              nullptr, SecurityImpersonation, TokenPrimary, token.Out()) ||
            !CreateProcessWithTokenW(token.Get(), 0, program.c_str(), command.data(), 0, nullptr,
                                     folder.c_str(), &startup, &process))
            return GetLastError() ? GetLastError() : ERROR_ACCESS_DENIED;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
}
