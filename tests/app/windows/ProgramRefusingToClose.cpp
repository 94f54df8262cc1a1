// A stand-in for a Lintuvo.exe that does not end when asked: a window of the program's
// application class that ignores WM_CLOSE, for what the installer does then. Once its window
// exists it creates the file named on its command line; the test ends it.
#include "platform/Windows.h"

namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE)
        return 0;
    return ::DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &WindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = L"LintuvoApplication";
    if (!::RegisterClassExW(&wc))
        return 1;
    if (!::CreateWindowExW(0, wc.lpszClassName, L"Lintuvo", WS_POPUP, -32000, -32000, 0, 0, nullptr,
                           nullptr, instance, nullptr))
        return 1;
    HANDLE ready = ::CreateFileA(commandLine, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (ready == INVALID_HANDLE_VALUE)
        return 1;
    ::CloseHandle(ready);
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0)
        ::DispatchMessageW(&msg);
    return 0;
}
