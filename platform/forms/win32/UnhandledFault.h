// Faults that no handler takes, on any thread: above all on a thread that the voice module
// started, where no guard of ours runs. The first is shown once, in the box that shows a
// handler's fault, and then ends the program with the fault's code as its exit code, instead of
// the system's crash dialog. A fault that the module handles itself (a frame handler or a
// vectored handler of its own) never gets here.
#pragma once

#include "platform/Windows.h"

#include <string>

// Takes the process's unhandled-exception filter. The box belongs on the user-interface thread:
// `window` (of that thread) is posted `message`, on which that thread calls TakeUnhandledFault
// and, given the text, shows it and calls EndAfterUnhandledFault. When that thread has not taken
// it within a few seconds (it may be waiting on the very thread that faulted), the faulting thread
// shows the box itself, titled `title`. A fault on the user-interface thread, or one while no
// window is set (null `window`), is shown at once by the thread that faulted. Called again, it
// changes the window and the title; the filter stays the process's.
void CatchUnhandledFaults(HWND window, UINT message, const std::wstring& title);
// On the user-interface thread, on `message`: the fault's text when this thread is to show it;
// false when there is none or the faulting thread shows it itself.
bool TakeUnhandledFault(std::string& text);
// Ends the program with the reported fault's code. Nothing of the faulted module runs again:
// neither its entries nor its detach code, which could wait for the thread that faulted.
[[noreturn]] void EndAfterUnhandledFault();

// How long the faulting thread waits for the user-interface thread to take the report.
constexpr DWORD kUnhandledFaultHandOverMs = 3000;
