// The panel window: painting, clicks on release over the panel, and its children's messages.
#include "platform/forms/win32/PanelPeer.h"

#include "platform/forms/InputEventTime.h"
#include "platform/forms/win32/Accessible.h"
#include "platform/forms/win32/MessageTime.h"
#include "platform/forms/win32/TextFlags.h"

#include <oleacc.h>
#include <windowsx.h>

namespace {

const wchar_t kPanelClass[] = L"LintuvoPanel";
// Posted to itself for the default action that a screen reader asked for.
constexpr UINT kDoDefaultAction = WM_APP + 1;

void Frame3D(HDC dc, RECT& r, COLORREF topLeft, COLORREF bottomRight, int width) {
    for (int i = 0; i < width; ++i) {
        --r.right;
        --r.bottom;
        TBrushHandle light(::CreateSolidBrush(topLeft));
        TBrushHandle dark(::CreateSolidBrush(bottomRight));
        RECT top{r.left, r.top, r.right, r.top + 1};
        RECT left{r.left, r.top, r.left + 1, r.bottom};
        RECT bottom{r.left, r.bottom, r.right + 1, r.bottom + 1};
        RECT right{r.right, r.top, r.right + 1, r.bottom};
        ::FillRect(dc, &top, light.Get());
        ::FillRect(dc, &left, light.Get());
        ::FillRect(dc, &bottom, dark.Get());
        ::FillRect(dc, &right, dark.Get());
        ::InflateRect(&r, -1, -1);
        ++r.right;
        ++r.bottom;
    }
}

void DrawBevel(HDC dc, RECT& r, TBevelCut cut, COLORREF face, int width) {
    switch (cut) {
    case TBevelCut::bvNone:
        return;
    case TBevelCut::bvRaised:
        Frame3D(dc, r, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW), width);
        return;
    case TBevelCut::bvLowered:
        Frame3D(dc, r, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT), width);
        return;
    case TBevelCut::bvSpace:
        Frame3D(dc, r, face, face, width);
        return;
    }
}

void RegisterPanelClass(WNDPROC windowProc) {
    static const bool registered = [windowProc] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        // No CS_DBLCLKS: a quick second click is a second click.
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = windowProc;
        wc.hInstance = ModuleInstance();
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kPanelClass;
        return ::RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
}

} // namespace

TWin32PanelPeer::TWin32PanelPeer(TControl& control, TWin32Container& parent)
    : TWin32ControlPeer(control, parent) {
    RegisterPanelClass(&WindowProc);
    HWND window =
        ::CreateWindowExW(0, kPanelClass, L"", WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0,
                          0, 0, parent.ContainerHandle(), nullptr, ModuleInstance(), nullptr);
    if (!window)
        throw Exception("cannot create a panel window");
    Attach(window);
}

void TWin32PanelPeer::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    ::InvalidateRect(Handle(), nullptr, TRUE);
}

void TWin32PanelPeer::SetBevel(TBevelCut outer, TBevelCut inner, int width) {
    outer_ = outer;
    inner_ = inner;
    bevelWidth_ = width;
    ::InvalidateRect(Handle(), nullptr, TRUE);
}

void TWin32PanelPeer::SetVisible(bool visible) {
    // Windows inside a hidden panel wait to be placed until it shows.
    if (visible)
        ApplyPlacementsToChildren();
    TWin32ControlPeer::SetVisible(visible);
}

void TWin32PanelPeer::ApplyDpi() {
    TWin32ControlPeer::ApplyDpi();
    ApplyDpiToChildren();
}

void TWin32PanelPeer::ApplyFont() {
    TWin32ControlPeer::ApplyFont();
    ApplyFontsToChildren();
}

void TWin32PanelPeer::ApplyPlacement() {
    TWin32ControlPeer::ApplyPlacement();
    ApplyPlacementsToChildren();
}

LONG TWin32PanelPeer::AccessibleRole() const {
    return ROLE_SYSTEM_PUSHBUTTON;
}

std::wstring TWin32PanelPeer::AccessibleName() const {
    return AccessibleNameOf(Text());
}

std::wstring TWin32PanelPeer::AccessibleDefaultAction() const {
    return L"\x6309\x4E0B"; // 按下, a push button's action
}

void TWin32PanelPeer::PostDefaultAction() {
    ::PostMessageW(Handle(), kDoDefaultAction, 0, 0);
}

void TWin32PanelPeer::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(Handle(), &ps);
    RECT r;
    ::GetClientRect(Handle(), &r);
    COLORREF face = ToColorRef(Color());
    int width = Scale(bevelWidth_, Dpi());
    DrawBevel(dc, r, outer_, face, width);
    DrawBevel(dc, r, inner_, face, width);
    ::FillRect(dc, &r, Brush());

    HGDIOBJ oldFont = ::SelectObject(dc, Font());
    ::SetTextColor(dc, TextColor());
    ::SetBkMode(dc, TRANSPARENT);
    ::DrawTextW(dc, Text().c_str(), static_cast<int>(Text().size()), &r,
                DT_EXPANDTABS | DT_VCENTER | DT_SINGLELINE | TextAlignment(alignment_));
    ::SelectObject(dc, oldFont);
    PaintChildren(dc, ps.rcPaint);
    ::EndPaint(Handle(), &ps);
}

LRESULT CALLBACK TWin32PanelPeer::WindowProc(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
    auto* self = static_cast<TWin32PanelPeer*>(FromHandle(window));
    if (!self)
        return ::DefWindowProcW(window, message, wParam, lParam);
    LRESULT result = 0;
    if (RouteChildMessage(message, wParam, lParam, result))
        return result;
    switch (message) {
    case WM_PAINT:
        self->OnPaint();
        return 0;
    case WM_ERASEBKGND:
        return 1; // WM_PAINT covers every pixel
    case WM_LBUTTONDOWN:
        self->pressed_ = true;
        ::SetCapture(window);
        return 0;
    case WM_LBUTTONUP: {
        bool wasPressed = self->pressed_;
        self->pressed_ = false;
        ::ReleaseCapture();
        // The panel's own bounds: the window of a hidden form is not placed yet.
        RECT bounds = self->DeviceBounds();
        RECT client{0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top};
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (wasPressed && ::PtInRect(&client, at)) {
            TInputEventScope release(MessageTimeMs());
            self->Control().Click(); // may destroy the panel: nothing of it is used after this
        }
        return 0;
    }
    case WM_CAPTURECHANGED:
        self->pressed_ = false;
        return 0;
    case kDoDefaultAction:
        self->Control().Click(); // may destroy the panel, as a click may
        return 0;
    case WM_GETOBJECT:
        if (LRESULT answer = AnswerGetObject(window, wParam, lParam))
            return answer;
        return ::DefWindowProcW(window, message, wParam, lParam);
    default:
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
}
