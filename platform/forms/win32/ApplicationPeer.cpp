// The application window, the message loop and the error box of the Win32 backend.
#include "platform/forms/win32/ApplicationPeer.h"

#include "platform/forms/Backend.h"
#include "platform/forms/Form.h"
#include "platform/forms/win32/Drawing.h"
#include "platform/forms/win32/FaultGuard.h"
#include "platform/forms/win32/FormPeer.h"
#include "platform/forms/win32/UnhandledFault.h"

#include <algorithm>
#include <commctrl.h>
#include <set>

namespace {

const wchar_t kApplicationClass[] = L"LintuvoApplication";
// Posted to itself when the application window got the focus, which belongs to the main form.
constexpr UINT kFocusMainForm = WM_APP + 1;
// Posted by a thread whose fault no handler took, for the box on this thread.
constexpr UINT kShowUnhandledFault = WM_APP + 2;

HWND applicationWindow = nullptr;

// The program's file name without its extension: the title of a box before Title is set.
std::wstring ProgramName() {
    wchar_t path[MAX_PATH] = {};
    DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring file(path, length < MAX_PATH ? length : 0);
    file = file.substr(file.find_last_of(L"\\/") + 1);
    return file.substr(0, file.find_last_of(L'.'));
}

class TWin32ApplicationPeer : public IApplicationPeer {
public:
    explicit TWin32ApplicationPeer(TApplication& application) : application_(application) {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
        ::InitCommonControlsEx(&controls);

        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &WindowProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.hIcon = static_cast<HICON>(::LoadImageW(wc.hInstance, L"MAINICON", IMAGE_ICON,
                                                   ::GetSystemMetrics(SM_CXICON),
                                                   ::GetSystemMetrics(SM_CYICON), 0));
        wc.hIconSm = static_cast<HICON>(::LoadImageW(wc.hInstance, L"MAINICON", IMAGE_ICON,
                                                     ::GetSystemMetrics(SM_CXSMICON),
                                                     ::GetSystemMetrics(SM_CYSMICON), 0));
        wc.lpszClassName = kApplicationClass;
        if (!::RegisterClassExW(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
            throw Exception("cannot register the application window class");
        // No size, and off every screen: it shows nothing but its task bar button (wine, which
        // gives a window at least one pixel, leaves a window that lies off the screen unmapped).
        window_ =
            ::CreateWindowExW(0, kApplicationClass, L"",
                              WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                              -32000, -32000, 0, 0, nullptr, nullptr, wc.hInstance, this);
        if (!window_)
            throw Exception("cannot create the application window");
        applicationWindow = window_;
        ::ShowWindow(window_, SW_SHOWNOACTIVATE);
        CatchUnhandledFaults(window_, kShowUnhandledFault, ProgramName());
    }

    ~TWin32ApplicationPeer() override {
        // Threads that the voice module left may outlive the window: their faults are still
        // caught, and shown by the thread that faulted.
        CatchUnhandledFaults(nullptr, 0, title_);
        applicationWindow = nullptr;
        ::DestroyWindow(window_);
    }

    void SetTitle(const std::string& cp950) override {
        title_ = cp950.empty() ? ProgramName() : Wide(cp950);
        ::SetWindowTextW(window_, Wide(cp950).c_str());
        CatchUnhandledFaults(window_, kShowUnhandledFault, title_);
    }

    void Run() override {
        MSG msg;
        while (!quit_ && ::GetMessageW(&msg, nullptr, 0, 0) > 0) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        quit_ = false;
    }

    void Quit() override {
        quit_ = true;
        ::PostQuitMessage(0);
    }

    void ProcessMessages(int waitMs) override {
        MSG msg;
        if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE))
            ::MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(std::max(waitMs, 0)),
                                          QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                continue; // Quit has already marked the loop to end
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }

    void ShowError(const std::string& title, const std::string& message) override {
        ++errorBoxesOpen_;
        ::MessageBoxW(::GetActiveWindow(), Wide(message).c_str(), Wide(title).c_str(),
                      MB_OK | MB_ICONERROR);
        --errorBoxesOpen_;
    }

    // A fault becomes an Exception that Application reports like any other. A module that
    // faults on every tick would put up a box per tick, each over the last (the timer goes on
    // while a box is open): a fault is reported once per run, and none while an error box is
    // open; the handler's work ends at the fault either way and the program goes on.
    void RunHandler(const std::function<void()>& handler) override {
        if (ending_)
            return; // a thread's fault is being shown and ends the program: the module is broken
        TFault fault;
        if (CallCatchingFaults(handler, fault))
            return;
        std::string message = DescribeFault(fault);
        if (errorBoxesOpen_ > 0 || !faultsReported_.insert(message).second)
            return;
        throw Exception(message);
    }

private:
    // While its box is open the program calls no handler, so nothing reaches the module again.
    void ShowUnhandledFault() {
        ending_ = true;
        std::string text;
        if (!TakeUnhandledFault(text))
            return;
        ShowError(application_.Title(), text);
        EndAfterUnhandledFault();
    }

    HWND MainFormWindow() const {
        TForm* form = application_.MainForm();
        auto* peer = form ? dynamic_cast<TWin32FormPeer*>(form->Peer()) : nullptr;
        return peer ? peer->Handle() : nullptr;
    }

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
            ::SetWindowLongPtrW(window, GWLP_USERDATA,
                                reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self =
            reinterpret_cast<TWin32ApplicationPeer*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        if (!self)
            return ::DefWindowProcW(window, message, wParam, lParam);
        switch (message) {
        case kShowUnhandledFault:
            self->ShowUnhandledFault();
            return 0;
        case WM_CLOSE:
            if (self->ending_)
                return 0;
            // Closing from the task bar button closes the main form, which ends the program.
            if (TForm* form = self->application_.MainForm())
                form->Close();
            return 0;
        case WM_SETFOCUS:
            ::PostMessageW(window, kFocusMainForm, 0, 0);
            break;
        case kFocusMainForm: {
            HWND main = self->MainFormWindow();
            if (main && !::IsIconic(window) && ::GetFocus() == window && ::IsWindowVisible(main) &&
                ::IsWindowEnabled(main))
                ::SetFocus(main);
            return 0;
        }
        default:
            break;
        }
        return ::DefWindowProcW(window, message, wParam, lParam);
    }

    TApplication& application_;
    HWND window_ = nullptr;
    bool quit_ = false;
    int errorBoxesOpen_ = 0;
    std::set<std::string> faultsReported_;
    std::wstring title_ = ProgramName();
    bool ending_ = false;
};

} // namespace

std::unique_ptr<IApplicationPeer> CreateWin32ApplicationPeer(TApplication& application) {
    return std::make_unique<TWin32ApplicationPeer>(application);
}

HWND ApplicationWindow() {
    return applicationWindow;
}

void ShowErrorWithoutApplication(const std::string& title, const std::string& message) {
    // A program of the GUI subsystem has no standard error to write to. Before a title is set,
    // the box bears the program's file name, as the application's title does by default.
    std::wstring caption = title.empty() ? ProgramName() : Wide(title);
    ::MessageBoxW(nullptr, Wide(message).c_str(), caption.c_str(),
                  MB_OK | MB_ICONERROR | MB_TASKMODAL);
}
