// The form window: frame styles, placement, painting, DPI changes and the close request.
#include "platform/forms/win32/FormPeer.h"

#include "platform/forms/Application.h"
#include "platform/forms/win32/ApplicationPeer.h"

#include <algorithm>

namespace {

const wchar_t kFormClass[] = L"LintuvoForm";

HICON LoadMainIcon(int size) {
    // Programs without the icon (the tests) get the system's default.
    return static_cast<HICON>(
        ::LoadImageW(ModuleInstance(), L"MAINICON", IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

void RegisterFormClass(WNDPROC windowProc) {
    static const bool registered = [windowProc] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = windowProc;
        wc.hInstance = ModuleInstance();
        wc.hIcon = LoadMainIcon(::GetSystemMetrics(SM_CXICON));
        wc.hIconSm = LoadMainIcon(::GetSystemMetrics(SM_CXSMICON));
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kFormClass;
        return ::RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
}

// The window styles of a border style and its title bar buttons.
std::pair<DWORD, DWORD> FrameStyles(TFormBorderStyle border, TBorderIcons icons) {
    DWORD style = WS_CLIPCHILDREN;
    DWORD exStyle = 0;
    bool buttons = true;
    switch (border) {
    case TFormBorderStyle::bsNone:
        style |= WS_POPUP;
        buttons = false;
        break;
    case TFormBorderStyle::bsSingle:
        style |= WS_OVERLAPPED | WS_CAPTION;
        break;
    case TFormBorderStyle::bsSizeable:
        style |= WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME;
        break;
    case TFormBorderStyle::bsDialog:
        style |= WS_POPUP | WS_CAPTION | DS_MODALFRAME;
        exStyle |= WS_EX_DLGMODALFRAME;
        icons.Minimize = icons.Maximize = false;
        break;
    case TFormBorderStyle::bsToolWindow:
        style |= WS_POPUP | WS_CAPTION;
        exStyle |= WS_EX_TOOLWINDOW;
        icons.Minimize = icons.Maximize = false;
        break;
    case TFormBorderStyle::bsSizeToolWin:
        style |= WS_POPUP | WS_CAPTION | WS_THICKFRAME;
        exStyle |= WS_EX_TOOLWINDOW;
        icons.Minimize = icons.Maximize = false;
        break;
    }
    if (buttons && icons.SystemMenu) {
        style |= WS_SYSMENU;
        if (icons.Minimize)
            style |= WS_MINIMIZEBOX;
        if (icons.Maximize)
            style |= WS_MAXIMIZEBOX;
    }
    return {style, exStyle};
}

RECT FrameFor(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, int dpi) {
    RECT r{0, 0, clientWidth, clientHeight};
    using AdjustForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    static const auto adjustForDpi = reinterpret_cast<AdjustForDpiFn>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
    if (!adjustForDpi || !adjustForDpi(&r, style, FALSE, exStyle, static_cast<UINT>(dpi)))
        ::AdjustWindowRectEx(&r, style, FALSE, exStyle);
    return r;
}

} // namespace

TWin32FormPeer::TWin32FormPeer(TForm& form) : form_(form) {
    RegisterFormClass(&WindowProc);
    // Owned by the application's window, which carries the program's task bar button.
    window_ = ::CreateWindowExW(exStyle_, kFormClass, L"", style_ | WS_CLIPCHILDREN, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, ApplicationWindow(),
                                nullptr, ModuleInstance(), this);
    if (!window_)
        throw Exception("cannot create a form window");
    dpi_ = WindowDpi(window_);
    brush_ = CreateBrushFor(clBtnFace);
}

TWin32FormPeer::~TWin32FormPeer() {
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    ::DestroyWindow(window_);
}

TWin32FormPeer* TWin32FormPeer::FromHandle(HWND window) {
    wchar_t name[32] = {};
    if (!window || !::GetClassNameW(window, name, 32) || std::wstring_view(name) != kFormClass)
        return nullptr;
    return reinterpret_cast<TWin32FormPeer*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

void TWin32FormPeer::SetBounds(const TRect& bounds) {
    bounds_ = bounds;
    Place();
}

void TWin32FormPeer::Place() {
    if (!::IsWindowVisible(window_)) {
        placePending_ = true;
        return;
    }
    PlaceNow();
}

void TWin32FormPeer::PlaceNow() {
    placePending_ = false;
    RECT frame =
        FrameFor(Scale(bounds_.Width, dpi_), Scale(bounds_.Height, dpi_), style_, exStyle_, dpi_);
    int width = frame.right - frame.left;
    int height = frame.bottom - frame.top;
    // Centred in one move: each move of the window is a round trip to the server.
    RECT window{bounds_.Left, bounds_.Top, bounds_.Left + width, bounds_.Top + height};
    POINT at{window.left, window.top};
    if (position_ == TPosition::poScreenCenter)
        at = CentredOrigin(window);
    ::SetWindowPos(window_, nullptr, at.x, at.y, width, height,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

POINT TWin32FormPeer::CentredOrigin(const RECT& window) {
    // On the work area of the monitor the window lies on.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromRect(&window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    int width = window.right - window.left;
    int height = window.bottom - window.top;
    return {work.left + (work.right - work.left - width) / 2,
            work.top + (work.bottom - work.top - height) / 2};
}

void TWin32FormPeer::CentreOnScreen() {
    RECT window;
    ::GetWindowRect(window_, &window);
    POINT at = CentredOrigin(window);
    ::SetWindowPos(window_, nullptr, at.x, at.y, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
}

void TWin32FormPeer::SetText(const std::string& cp950) {
    ::SetWindowTextW(window_, Wide(cp950).c_str());
}

void TWin32FormPeer::SetColor(TColor color) {
    brush_ = CreateBrushFor(color);
    ::InvalidateRect(window_, nullptr, FALSE);
}

void TWin32FormPeer::SetFont(const TFont&) {
    // The form's font is only the default for its children, which the form layer resolves.
}

void TWin32FormPeer::SetVisible(bool visible) {
    if (!visible) {
        ::ShowWindow(window_, SW_HIDE);
        return;
    }
    if (placePending_)
        PlaceNow();
    else if (position_ == TPosition::poScreenCenter)
        CentreOnScreen();
    ApplyPlacementsToChildren();
    ApplyFontsToChildren();
    ::ShowWindow(window_, SW_SHOW);
    ::UpdateWindow(window_);
}

void TWin32FormPeer::SetBorder(TFormBorderStyle style, TBorderIcons icons) {
    auto [windowStyle, exStyle] = FrameStyles(style, icons);
    LONG_PTR visible = ::GetWindowLongPtrW(window_, GWL_STYLE) & WS_VISIBLE;
    style_ = windowStyle;
    exStyle_ = exStyle;
    ::SetWindowLongPtrW(window_, GWL_STYLE, static_cast<LONG_PTR>(style_) | visible);
    ::SetWindowLongPtrW(window_, GWL_EXSTYLE, static_cast<LONG_PTR>(exStyle_));
    Place();
}

void TWin32FormPeer::SetPosition(TPosition position) {
    position_ = position;
}

TPixelImage TWin32FormPeer::Grab() {
    if (placePending_)
        PlaceNow();
    ApplyPlacementsToChildren();
    ::RedrawWindow(window_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT client;
    ::GetClientRect(window_, &client);
    int width = client.right;
    int height = client.bottom;
    TPixelImage image;
    if (width <= 0 || height <= 0)
        return image;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC source = ::GetDC(window_);
    HDC memory = ::CreateCompatibleDC(source);
    void* bits = nullptr;
    TGdiObject<HBITMAP> bitmap(
        ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    HGDIOBJ old = ::SelectObject(memory, bitmap.Get());
    ::BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
    ::GdiFlush();

    // Back to the form's own pixels at 96 DPI: one device pixel for each logical one.
    image.Width = ::MulDiv(width, kDesignDpi, dpi_);
    image.Height = ::MulDiv(height, kDesignDpi, dpi_);
    image.Pixels.resize(static_cast<std::size_t>(image.Width) * image.Height);
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    for (int y = 0; y < image.Height; ++y) {
        int sy = std::min(Scale(y, dpi_), height - 1);
        for (int x = 0; x < image.Width; ++x) {
            int sx = std::min(Scale(x, dpi_), width - 1);
            image.Pixels[static_cast<std::size_t>(y) * image.Width + x] =
                pixels[static_cast<std::size_t>(sy) * width + sx] & 0xFFFFFF;
        }
    }
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::ReleaseDC(window_, source);
    return image;
}

void TWin32FormPeer::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(window_, &ps);
    const RECT& area = ps.rcPaint;
    int width = area.right - area.left;
    int height = area.bottom - area.top;
    if (width > 0 && height > 0) {
        // Drawn off screen first, so that a new caption on the label does not flicker.
        HDC memory = ::CreateCompatibleDC(dc);
        TGdiObject<HBITMAP> bitmap(::CreateCompatibleBitmap(dc, width, height));
        HGDIOBJ old = ::SelectObject(memory, bitmap.Get());
        ::SetViewportOrgEx(memory, -area.left, -area.top, nullptr);
        ::FillRect(memory, &area, brush_.Get());
        PaintChildren(memory, area);
        ::BitBlt(dc, area.left, area.top, width, height, memory, area.left, area.top, SRCCOPY);
        ::SelectObject(memory, old);
        ::DeleteDC(memory);
    }
    ::EndPaint(window_, &ps);
}

LRESULT CALLBACK TWin32FormPeer::WindowProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<TWin32FormPeer*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self || !self->window_)
        return ::DefWindowProcW(window, message, wParam, lParam);
    return self->OnMessage(message, wParam, lParam);
}

LRESULT TWin32FormPeer::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (RouteChildMessage(message, wParam, lParam, result))
        return result;
    switch (message) {
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        return 1; // WM_PAINT covers every pixel
    case WM_CLOSE:
        form_.Close(); // asks OnCloseQuery; the form layer hides or destroys the window
        return 0;
    case WM_SYSCOMMAND:
        // The main form's minimise button minimises the program, whose button is on the task bar.
        if ((wParam & 0xFFF0) == SC_MINIMIZE && ApplicationWindow() &&
            Application.MainForm() == &form_) {
            ::ShowWindow(ApplicationWindow(), SW_MINIMIZE);
            return 0;
        }
        break;
    case WM_DPICHANGED: {
        dpi_ = HIWORD(wParam);
        ApplyDpiToChildren();
        // Where the system suggests, at exactly the client size the new DPI gives.
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        RECT frame = FrameFor(Scale(bounds_.Width, dpi_), Scale(bounds_.Height, dpi_), style_,
                              exStyle_, dpi_);
        ::SetWindowPos(window_, nullptr, suggested->left, suggested->top, frame.right - frame.left,
                       frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
        ::InvalidateRect(window_, nullptr, FALSE);
        return 0;
    }
    default:
        break;
    }
    return ::DefWindowProcW(window_, message, wParam, lParam);
}
