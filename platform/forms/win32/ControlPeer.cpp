// The common part of the Win32 peers and of their parent windows.
#include "platform/forms/win32/ControlPeer.h"

#include "platform/forms/win32/FontCache.h"

#include <algorithm>

// Keeps each control's bounds, text, colour, font and visibility in its peer and carries changes
// to the screen: to the control's own window if it has one, else by invalidating its area in the
// parent, whose PaintChildren then draws it. A peer joins its container on construction and leaves
// it on destruction; a derived class that makes a window passes it to Attach. Placement and fonts
// may wait while windows are hidden, until the container's Apply methods deliver them.
HINSTANCE ModuleInstance() {
    return ::GetModuleHandleW(nullptr);
}

void TWin32Container::RemoveChild(TWin32ControlPeer* child) {
    children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

void TWin32Container::PaintChildren(HDC dc, const RECT& area) const {
    for (const TWin32ControlPeer* child : children_) {
        RECT bounds = child->DeviceBounds();
        RECT overlap;
        // Children with a window paint themselves. IntersectRect returns false for an empty
        // overlap, so children outside the area are skipped too.
        if (child->Handle() || !child->IsVisible() || !::IntersectRect(&overlap, &bounds, &area))
            continue;
        // Saving and restoring per child keeps one child's clip region and selected objects from
        // reaching the next.
        int saved = ::SaveDC(dc);
        ::IntersectClipRect(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
        child->Paint(dc);
        ::RestoreDC(dc, saved);
    }
}

void TWin32Container::ApplyPlacementsToChildren() {
    for (TWin32ControlPeer* child : children_)
        child->ApplyPlacement();
}

void TWin32Container::ApplyFontsToChildren() {
    for (TWin32ControlPeer* child : children_)
        child->ApplyFont();
}

void TWin32Container::ApplyDpiToChildren() {
    for (TWin32ControlPeer* child : children_)
        child->ApplyDpi();
}

bool TWin32Container::RouteChildMessage(UINT message, WPARAM wParam, LPARAM lParam,
                                        LRESULT& result) {
    switch (message) {
    case WM_COMMAND:
        // For menu and accelerator commands lParam is 0, so no peer is found and the message stays
        // unhandled.
        if (auto* child = TWin32ControlPeer::FromHandle(reinterpret_cast<HWND>(lParam))) {
            child->Command(HIWORD(wParam));
            result = 0;
            return true;
        }
        return false;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
        if (auto* child = TWin32ControlPeer::FromHandle(reinterpret_cast<HWND>(lParam))) {
            if (HBRUSH brush = child->CtlColor(reinterpret_cast<HDC>(wParam))) {
                result = reinterpret_cast<LRESULT>(brush);
                return true;
            }
        }
        return false;
    default:
        return false;
    }
}

TWin32ControlPeer::TWin32ControlPeer(TControl& control, TWin32Container& parent)
    : control_(control), parent_(parent) {
    parent_.AddChild(this);
}

TWin32ControlPeer::~TWin32ControlPeer() {
    // Off the list first, so that no painting or Apply call can reach a half-destroyed peer. The
    // container must outlive its peers, since it is used here.
    parent_.RemoveChild(this);
    // With the user data cleared, FromHandle gives null for messages that DestroyWindow still
    // sends.
    if (window_) {
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        ::DestroyWindow(window_);
    } else {
        InvalidateArea();
    }
}

// Every window the backend makes carries a mark beside its peer, so that foreign windows (a
// common control's own children) are never taken for one.
static const wchar_t kPeerMark[] = L"Lintuvo.Peer";

TWin32ControlPeer* TWin32ControlPeer::FromHandle(HWND window) {
    if (!window || !::GetPropW(window, kPeerMark))
        return nullptr;
    return reinterpret_cast<TWin32ControlPeer*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

// The window must be stored first, because the calls below work through it. ApplyDpi and ShowText
// are virtual: called from a derived constructor, they run that class's overrides, so whatever
// those need must be set up already.
void TWin32ControlPeer::Attach(HWND window) {
    window_ = window;
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetPropW(window_, kPeerMark, reinterpret_cast<HANDLE>(1));
    ApplyDpi();
    ShowText();
    ::ShowWindow(window_, visible_ ? SW_SHOWNA : SW_HIDE);
}

void TWin32ControlPeer::SetBounds(const TRect& bounds) {
    // Invalidated before and after the change, since a windowless control has to vanish from its
    // old place and appear in the new one.
    InvalidateArea();
    bounds_ = bounds;
    if (window_)
        Place();
    InvalidateArea();
}

void TWin32ControlPeer::Place() {
    HWND parent = parent_.ContainerHandle();
    if (parent && !::IsWindowVisible(parent)) {
        // Only a flag is kept: PlaceNow reads the bounds and DPI when it runs, so several changes
        // while hidden end in one move.
        placePending_ = true;
        return;
    }
    PlaceNow();
}

void TWin32ControlPeer::PlaceNow() {
    placePending_ = false;
    // Size comes from the scaled edges: at 144 DPI, edges at 11 and 86 become 17 and 129, a width
    // of 112, where scaling the width of 75 alone would give 113.
    RECT r = DeviceBounds();
    ::SetWindowPos(window_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWin32ControlPeer::ApplyPlacement() {
    if (window_ && placePending_)
        PlaceNow();
}

void TWin32ControlPeer::SetText(const std::string& cp950) {
    text_ = Wide(cp950);
    ShowText();
}

void TWin32ControlPeer::ShowText() {
    if (window_)
        ::SetWindowTextW(window_, text_.c_str());
    else
        InvalidateArea();
}

void TWin32ControlPeer::SetColor(TColor color) {
    color_ = color;
    // The assignment deletes the previous brush.
    brush_ = CreateBrushFor(color);
    if (!window_)
        InvalidateArea();
    else if (::IsWindowVisible(window_))
        ::InvalidateRect(window_, nullptr, TRUE);
}

void TWin32ControlPeer::SetFont(const TFont& font) {
    fontSpec_ = font;
    fontStale_ = true;
    FontChanged();
}

HFONT TWin32ControlPeer::Font() const {
    // The DPI is read here, not in SetFont, so after a DPI change marking the font stale is
    // enough.
    if (fontStale_) {
        font_ = SharedFont(fontSpec_, parent_.Dpi());
        fontStale_ = false;
    }
    return font_;
}

void TWin32ControlPeer::FontChanged() {
    if (!window_) {
        // A hidden window is sent nothing here; it gets its font from a later ApplyFont.
        InvalidateArea();
    } else if (::IsWindowVisible(window_)) {
        ApplyFont();
        ::InvalidateRect(window_, nullptr, TRUE);
    }
}

void TWin32ControlPeer::ApplyFont() {
    // Compares handles, so a font the window already has costs no message.
    if (!window_ || Font() == fontSent_)
        return;
    fontSent_ = Font();
    ::SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(fontSent_),
                   ::IsWindowVisible(window_));
}

void TWin32ControlPeer::SetVisible(bool visible) {
    visible_ = visible;
    if (window_)
        ::ShowWindow(window_, visible ? SW_SHOWNA : SW_HIDE);
    else
        InvalidateArea();
}

void TWin32ControlPeer::ApplyDpi() {
    fontStale_ = true;
    FontChanged();
    if (window_) {
        Place();
        // A hidden window is painted whole when shown.
        if (::IsWindowVisible(window_))
            ::InvalidateRect(window_, nullptr, TRUE);
    }
}

HBRUSH TWin32ControlPeer::CtlColor(HDC dc) {
    ::SetTextColor(dc, TextColor());
    ::SetBkColor(dc, ToColorRef(color_));
    // Until SetColor is called there is no brush, so one is made from the initial colour. The peer
    // keeps ownership of it.
    if (!brush_.Get())
        brush_ = CreateBrushFor(color_);
    return brush_.Get();
}

void TWin32ControlPeer::InvalidateArea() const {
    // A hidden window is painted whole when shown.
    HWND parent = parent_.ContainerHandle();
    if (parent && ::IsWindowVisible(parent)) {
        RECT r = DeviceBounds();
        ::InvalidateRect(parent, &r, FALSE);
    }
}
