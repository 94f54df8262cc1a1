// GDI helpers of the Win32 backend: colours, fonts and geometry at the window's DPI.
#pragma once

#include "platform/Windows.h"
#include "platform/forms/Graphics.h"

#include <string>

// The form description's geometry is in pixels at 96 DPI.
inline constexpr int kDesignDpi = 96;

inline int Scale(int logical, int dpi) {
    return ::MulDiv(logical, dpi, kDesignDpi);
}

// Each edge is scaled on its own, so that controls that touch at 96 DPI touch at every DPI.
RECT ScaleRect(const TRect& logical, int dpi);

// The DPI a window is drawn at: its monitor's where the system knows per-monitor DPI.
int WindowDpi(HWND window);

// A stored colour as GDI takes it; system colours come from the system.
COLORREF ToColorRef(TColor color);

// A code page 950 text as the W functions take it; bytes that are not code page 950 are dropped.
std::wstring Wide(const std::string& cp950);

// A GDI object that deletes itself.
template <typename Handle> class TGdiObject {
public:
    TGdiObject() = default;
    explicit TGdiObject(Handle handle) : handle_(handle) {}
    ~TGdiObject() { Reset(); }
    TGdiObject(const TGdiObject&) = delete;
    TGdiObject& operator=(const TGdiObject&) = delete;
    TGdiObject& operator=(TGdiObject&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = other.handle_;
            other.handle_ = nullptr;
        }
        return *this;
    }
    void Reset() {
        if (handle_)
            ::DeleteObject(handle_);
        handle_ = nullptr;
    }
    Handle Get() const { return handle_; }
    // Gives the object up, undeleted.
    Handle Release() {
        Handle handle = handle_;
        handle_ = nullptr;
        return handle;
    }

private:
    Handle handle_ = nullptr;
};

using TFontHandle = TGdiObject<HFONT>;
using TBrushHandle = TGdiObject<HBRUSH>;

// The font by face name, at its character height scaled to the DPI, with its style and charset.
TFontHandle CreateFontFor(const TFont& font, int dpi);
TBrushHandle CreateBrushFor(TColor color);
