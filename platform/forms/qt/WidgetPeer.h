// The part every Qt peer shares: one widget, placed, coloured and given a font as told.
#pragma once

#include "platform/forms/Peers.h"

#include <QPointer>
#include <QWidget>

class WidgetPeer : public IControlPeer {
public:
    explicit WidgetPeer(QWidget* widget);
    ~WidgetPeer() override; // deletes the widget unless its parent already did

    QWidget* Widget() const { return widget_; }

    void SetBounds(const TRect& bounds) override;
    // The window title; the kinds with a caption of their own override it.
    void SetText(const std::string& cp950) override;
    void SetColor(TColor color) override;
    void SetFont(const TFont& font) override;
    void SetVisible(bool visible) override;
    void SetTabStop(bool tabStop) override;
    void SetTabOrder(int order) override;

protected:
    // The palette roles that the background colour and the font colour paint.
    QPalette::ColorRole backgroundRole_ = QPalette::Window;
    QPalette::ColorRole textRole_ = QPalette::WindowText;

private:
    QPointer<QWidget> widget_;
};

// The peer's widget, to parent a child's widget to it.
QWidget* ParentWidget(IControlPeer& parent);
