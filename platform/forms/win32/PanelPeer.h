// A panel: a window of its own class that paints its colour, bevels and centred caption, reports
// clicks, and holds controls of its own.
#pragma once

#include "platform/forms/win32/ControlPeer.h"

class TWin32PanelPeer : public TWin32ControlPeer, public TWin32Container {
public:
    TWin32PanelPeer(TControl& control, TWin32Container& parent);

    void SetAlignment(TAlignment alignment) override;
    void SetBevel(TBevelCut outer, TBevelCut inner, int width) override;
    void SetVisible(bool visible) override;

    HWND ContainerHandle() const override { return Handle(); }
    int Dpi() const override { return Parent().Dpi(); }
    void ApplyDpi() override;
    void ApplyFont() override;
    void ApplyPlacement() override;

    // A push button named by its caption, pressed by its default action.
    LONG AccessibleRole() const override;
    std::wstring AccessibleName() const override;
    std::wstring AccessibleDefaultAction() const override;
    void PostDefaultAction() override;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void OnPaint();

    TAlignment alignment_ = TAlignment::taCenter;
    TBevelCut outer_ = TBevelCut::bvRaised;
    TBevelCut inner_ = TBevelCut::bvNone;
    int bevelWidth_ = 1;
    bool pressed_ = false;
};
