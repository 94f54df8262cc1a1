// A TForm as a top-level QWidget: caption, client size, frame and the close button.
#pragma once

#include "platform/forms/Form.h"
#include "platform/forms/qt/WidgetPeer.h"

// Keeps the window in a WidgetPeer member and remembers bounds and border style, since the style
// decides whether the bounds become a fixed or a free size.
class FormPeer : public IFormPeer {
public:
    explicit FormPeer(TForm& form);

    QWidget* Widget() const { return widget_.Widget(); }

    void SetBounds(const TRect& bounds) override;
    void SetText(const std::string& cp950) override;
    void SetColor(TColor color) override { widget_.SetColor(color); }
    void SetFont(const TFont& font) override { widget_.SetFont(font); }
    void SetVisible(bool visible) override;
    void SetBorder(TFormBorderStyle style, TBorderIcons icons) override;
    // Only stored: SetVisible reads it when it shows a hidden window, so a visible one stays put.
    void SetPosition(TPosition position) override { position_ = position; }
    TPixelImage Grab() override;

private:
    // Both SetBounds and SetBorder end up here, so they may come in either order.
    void ApplySize();

    TForm& form_;
    WidgetPeer widget_;
    TRect bounds_;
    TFormBorderStyle style_ = TFormBorderStyle::bsSizeable;
    TPosition position_ = TPosition::poDesigned;
};
