// The STATIC window of a static text.
#include "platform/forms/win32/StaticTextPeer.h"

#include "platform/forms/win32/TextFlags.h"

// Creates a child STATIC window with no text and zero size, and changes its alignment later by
// rewriting the window's style.
TWin32StaticTextPeer::TWin32StaticTextPeer(TControl& control, TWin32Container& parent)
    : TWin32ControlPeer(control, parent) {
    HWND window =
        ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_CLIPSIBLINGS | SS_LEFT, 0, 0, 0, 0,
                          parent.ContainerHandle(), nullptr, ModuleInstance(), nullptr);
    if (!window)
        throw Exception("cannot create a static text window");
    Attach(window);
}

void TWin32StaticTextPeer::SetAlignment(TAlignment alignment) {
    LONG_PTR style = ::GetWindowLongPtrW(Handle(), GWL_STYLE);
    // The type is a number, not a set of flags, so the old one is cleared first: SS_CENTER (1)
    // combined with SS_RIGHT (2) would give 3, which is SS_ICON.
    style = (style & ~static_cast<LONG_PTR>(SS_TYPEMASK)) | StaticAlignment(alignment);
    ::SetWindowLongPtrW(Handle(), GWL_STYLE, style);
    ::InvalidateRect(Handle(), nullptr, TRUE);
}
