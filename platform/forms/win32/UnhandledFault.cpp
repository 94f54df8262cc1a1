// The unhandled-exception filter, not a vectored handler: a vectored handler sees every fault
// first, those the module would handle itself as well, while the filter runs only for a fault
// that went up a thread's whole handler chain untaken. The faulting thread never returns from
// the filter: returning would end the process abruptly, or bring up the system's crash dialog.
#include "platform/forms/win32/UnhandledFault.h"

#include "platform/forms/win32/Drawing.h"
#include "platform/forms/win32/FaultGuard.h"

namespace {

enum : LONG { kIdle, kOnUiThread, kOnFaultingThread };

bool catching = false;
HWND uiWindow = nullptr;
UINT uiMessage = 0;
DWORD uiThread = 0;
std::wstring boxTitle;

// Written once, by the first faulting thread, before it lets anyone else read them.
volatile LONG reporting = 0;
volatile LONG shownBy = kIdle;
DWORD reportingThread = 0;
DWORD exitCode = 0;
std::string faultText;
HANDLE taken = nullptr;

[[noreturn]] void End() {
    ::TerminateProcess(::GetCurrentProcess(), exitCode);
    for (;;)
        ::Sleep(INFINITE);
}

void ShowHere(HWND owner) {
    ::MessageBoxW(owner, Wide(faultText).c_str(), boxTitle.c_str(),
                  MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND | MB_TOPMOST);
}

LONG WINAPI OnUnhandledFault(EXCEPTION_POINTERS* pointers) {
    DWORD self = ::GetCurrentThreadId();
    if (::InterlockedExchange(&reporting, 1) != 0) {
        // A fault inside the report itself ends at once; another thread's waits for the end.
        if (self == reportingThread)
            ::TerminateProcess(::GetCurrentProcess(), pointers->ExceptionRecord->ExceptionCode);
        for (;;)
            ::Sleep(INFINITE);
    }
    reportingThread = self;
    TFault fault = FaultOf(*pointers->ExceptionRecord);
    exitCode = fault.code;
    faultText = DescribeFault(fault);

    if (uiWindow && self != uiThread && taken && ::PostMessageW(uiWindow, uiMessage, 0, 0))
        ::WaitForSingleObject(taken, kUnhandledFaultHandOverMs);
    if (::InterlockedCompareExchange(&shownBy, kOnFaultingThread, kIdle) != kIdle) {
        // The user-interface thread shows it, and ends the program when its box closes.
        for (;;)
            ::Sleep(INFINITE);
    }
    ShowHere(self == uiThread ? ::GetActiveWindow() : nullptr);
    End();
}

} // namespace

void CatchUnhandledFaults(HWND window, UINT message, const std::wstring& title) {
    uiWindow = window;
    uiMessage = message;
    uiThread = ::GetCurrentThreadId();
    boxTitle = title;
    if (!taken)
        taken = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!catching) {
        ::SetUnhandledExceptionFilter(&OnUnhandledFault);
        catching = true;
    }
}

bool TakeUnhandledFault(std::string& text) {
    if (reporting == 0 || ::InterlockedCompareExchange(&shownBy, kOnUiThread, kIdle) != kIdle)
        return false;
    ::SetEvent(taken);
    text = faultText;
    return true;
}

void EndAfterUnhandledFault() {
    End();
}
