// A form: a top-level window of the backend's own class, sized by its client area at the
// monitor's DPI, that paints its colour and windowless children and hands the close to TForm.
#pragma once

#include "platform/forms/Form.h"
#include "platform/forms/win32/ControlPeer.h"

class TWin32FormPeer : public IFormPeer, public TWin32Container {
public:
    explicit TWin32FormPeer(TForm& form);
    ~TWin32FormPeer() override;
    TWin32FormPeer(const TWin32FormPeer&) = delete;
    TWin32FormPeer& operator=(const TWin32FormPeer&) = delete;

    void SetBounds(const TRect& bounds) override;
    void SetText(const std::string& cp950) override;
    void SetColor(TColor color) override;
    void SetFont(const TFont& font) override;
    void SetVisible(bool visible) override;
    void SetBorder(TFormBorderStyle style, TBorderIcons icons) override;
    void SetPosition(TPosition position) override;
    TPixelImage Grab() override;

    HWND ContainerHandle() const override { return window_; }
    int Dpi() const override { return dpi_; }

    HWND Handle() const { return window_; }
    // The form peer of a backend form window, or null.
    static TWin32FormPeer* FromHandle(HWND window);

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnPaint();
    // Sizes the frame around the client area, and puts it where the position asks. A hidden
    // window is placed when it is shown (or grabbed): the form description sets its position,
    // size and frame a property at a time, and each placing is a round of messages.
    void Place();
    void PlaceNow();
    void CentreOnScreen();
    // Where a window of the rect's size lies centred on the work area of the rect's monitor.
    static POINT CentredOrigin(const RECT& window);

    TForm& form_;
    HWND window_ = nullptr;
    TRect bounds_;
    TBrushHandle brush_;
    TPosition position_ = TPosition::poDesigned;
    DWORD style_ = WS_OVERLAPPEDWINDOW;
    DWORD exStyle_ = 0;
    int dpi_ = kDesignDpi;
    bool placePending_ = false;
};
