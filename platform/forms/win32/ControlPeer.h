// The common part of the Win32 peers: a control inside a parent window, and the parent side that
// places its children, paints the windowless ones and answers their notifications.
#pragma once

#include "platform/forms/Control.h"
#include "platform/forms/Peers.h"
#include "platform/forms/win32/Drawing.h"

#include "platform/Windows.h"

#include <string>
#include <vector>

class TWin32ControlPeer;

// A window that holds controls: the form, or a panel.
class TWin32Container {
public:
    virtual ~TWin32Container() = default;

    virtual HWND ContainerHandle() const = 0;
    virtual int Dpi() const = 0;

    void AddChild(TWin32ControlPeer* child) { children_.push_back(child); }
    void RemoveChild(TWin32ControlPeer* child);
    // Paints the children that have no window of their own, in creation order, within `area`.
    void PaintChildren(HDC dc, const RECT& area) const;
    // The window is about to be shown: every child's window takes the place and the font it is
    // to show.
    void ApplyPlacementsToChildren();
    void ApplyFontsToChildren();
    // The DPI changed: every child takes its new size and font.
    void ApplyDpiToChildren();

    // Hands a child's notification (WM_COMMAND, WM_CTLCOLOR*) to the child's peer.
    static bool RouteChildMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

private:
    std::vector<TWin32ControlPeer*> children_;
};

class TWin32ControlPeer : public IControlPeer {
public:
    TWin32ControlPeer(TControl& control, TWin32Container& parent);
    ~TWin32ControlPeer() override;
    TWin32ControlPeer(const TWin32ControlPeer&) = delete;
    TWin32ControlPeer& operator=(const TWin32ControlPeer&) = delete;

    void SetBounds(const TRect& bounds) override;
    void SetText(const std::string& cp950) override;
    void SetColor(TColor color) override;
    void SetFont(const TFont& font) override;
    void SetVisible(bool visible) override;

    TControl& Control() const { return control_; }
    TWin32Container& Parent() const { return parent_; }
    // Null for a control drawn by its parent.
    HWND Handle() const { return window_; }
    // Where the control lies in its parent's client area, in device pixels.
    RECT DeviceBounds() const { return ScaleRect(bounds_, parent_.Dpi()); }
    bool IsVisible() const { return visible_; }
    const std::wstring& Text() const { return text_; }
    // The font to draw with, made when first asked for and shared with the controls that use
    // the same.
    HFONT Font() const;
    // Hands the font to the control's window, if it has not got it yet. A window that nobody
    // sees gets it only when shown or asked for its font: the form description sets a font
    // property by property, and each font a window takes is a font realised.
    virtual void ApplyFont();
    // Puts the control's window where its bounds say, if it is not there yet. While its parent
    // is hidden, a window is placed only when shown: the form description sets the bounds a
    // property at a time, and each move of an edit box is a round of messages.
    virtual void ApplyPlacement();
    TColor Color() const { return color_; }
    HBRUSH Brush() const { return brush_.Get(); }
    COLORREF TextColor() const { return ToColorRef(fontSpec_.Color); }

    // The peer of a window this backend made, or null.
    static TWin32ControlPeer* FromHandle(HWND window);

    virtual void ApplyDpi();
    // A windowless control draws itself here, on its parent's surface.
    virtual void Paint(HDC) const {}
    // WM_CTLCOLOR* for this control's window: the brush to fill with.
    virtual HBRUSH CtlColor(HDC dc);
    // WM_COMMAND notifications from this control's window.
    virtual void Command(WORD) {}

    // What screen readers learn of this control over the system's own object (Accessible.h);
    // 0, empty or false leaves the system's answer.
    virtual LONG AccessibleRole() const { return 0; }
    virtual std::wstring AccessibleName() const { return {}; }
    virtual bool AccessibleValue(std::wstring&) const { return false; }
    virtual std::wstring AccessibleDefaultAction() const { return {}; }
    // The default action, done from the message loop soon after.
    virtual void PostDefaultAction() {}

protected:
    // Makes `window` this peer's window: placed, with its font and text.
    void Attach(HWND window);
    // The text changed: a window gets it, a windowless control is drawn anew.
    virtual void ShowText();
    // The font changed: a window that shows gets it now, a windowless control is drawn anew.
    void FontChanged();
    void InvalidateArea() const;

private:
    // Places the window now, or when shown if its parent is hidden.
    void Place();
    void PlaceNow();

    TControl& control_;
    TWin32Container& parent_;
    HWND window_ = nullptr;
    TRect bounds_;
    std::wstring text_;
    TColor color_ = clBtnFace;
    TFont fontSpec_;
    mutable HFONT font_ = nullptr;
    mutable bool fontStale_ = true;
    HFONT fontSent_ = nullptr;
    TBrushHandle brush_;
    bool visible_ = true;
    bool placePending_ = false;
};

// The instance every window class of the backend belongs to.
HINSTANCE ModuleInstance();
