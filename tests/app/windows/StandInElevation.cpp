// A stand-in for Windows' answers to the elevation seam (Elevation.h), for a setup and an
// Uninstall.exe built with it: this process is elevated when LINTUVO_ELEVATED is 1. Starting a
// program elevated writes "elevated <program> <arguments>" to the file LINTUVO_ELEVATION_LOG
// names, then, unless LINTUVO_UAC is "decline" (the user said no to the prompt), runs it with
// LINTUVO_ELEVATED=1 and waits for it. Starting one as the user writes "as-user <program> from
// elevated <0|1>" and runs it with LINTUVO_ELEVATED=0.
#include "app/windows/installer/Elevation.h"

#include <string>

namespace {

std::wstring Variable(const wchar_t* name) {
    wchar_t value[4096];
    DWORD length = GetEnvironmentVariableW(name, value, 4096);
    return length && length < 4096 ? std::wstring(value, length) : std::wstring();
}

void Log(const std::wstring& line) {
    HANDLE file = CreateFileW(Variable(L"LINTUVO_ELEVATION_LOG").c_str(), FILE_APPEND_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    std::wstring text = line + L"\n";
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                   0, nullptr, nullptr);
    std::string bytes(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

// Runs the program with LINTUVO_ELEVATED set to `elevated` for it; waits when asked to.
DWORD Run(const std::wstring& program, const std::wstring& arguments, const std::wstring& folder,
          const wchar_t* elevated, bool wait) {
    std::wstring own = Variable(L"LINTUVO_ELEVATED");
    SetEnvironmentVariableW(L"LINTUVO_ELEVATED", elevated);
    std::wstring command = L"\"" + program + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    bool started = CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0,
                                  nullptr, folder.c_str(), &startup, &process);
    DWORD code = started ? 0 : GetLastError();
    SetEnvironmentVariableW(L"LINTUVO_ELEVATED", own.empty() ? nullptr : own.c_str());
    if (!started)
        return code;
    CloseHandle(process.hThread);
    if (wait && (WaitForSingleObject(process.hProcess, INFINITE) != WAIT_OBJECT_0 ||
                 !GetExitCodeProcess(process.hProcess, &code)))
        code = GetLastError();
    CloseHandle(process.hProcess);
    return code;
}

} // namespace

bool IsElevated() { return Variable(L"LINTUVO_ELEVATED") == L"1"; }

DWORD RunElevated(const std::wstring& program, const std::wstring& arguments,
                  const std::wstring& folder) {
    Log(L"elevated " + program + L" " + arguments);
    if (Variable(L"LINTUVO_UAC") == L"decline")
        return ERROR_CANCELLED;
    return Run(program, arguments, folder, L"1", true);
}

DWORD StartAsUser(const std::wstring& program, const std::wstring& folder) {
    Log(L"as-user " + program + L" from elevated " + (IsElevated() ? L"1" : L"0"));
    return Run(program, L"", folder, L"0", false);
}
