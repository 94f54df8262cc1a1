// The panel paints itself like the classic one: background, bevels, then the caption centred
// vertically and aligned as told; a click released over it is the control's Click.
#include "platform/forms/qt/PanelPeer.h"

#include "platform/forms/qt/Fonts.h"
#include "platform/forms/qt/Text.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

class PanelWidget : public QWidget {
public:
    PanelWidget(TControl& control, QWidget* parent) : QWidget(parent), control_(control) {}

    QString caption;
    Qt::Alignment alignment = Qt::AlignHCenter;
    TBevelCut outer = TBevelCut::bvRaised;
    TBevelCut inner = TBevelCut::bvNone;
    int bevelWidth = 1;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QRect r = rect();
        p.fillRect(r, palette().color(QPalette::Window));
        Bevel(p, r, outer);
        Bevel(p, r, inner);
        p.setFont(font());
        p.setPen(palette().color(QPalette::WindowText));
        DrawText(p, r, static_cast<int>(alignment | Qt::AlignVCenter | Qt::TextSingleLine), caption);
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        QWidget::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            control_.Click();
    }

private:
    // Draws one bevel inside r and shrinks r by its width.
    void Bevel(QPainter& p, QRect& r, TBevelCut cut) {
        if (cut == TBevelCut::bvNone)
            return;
        QColor light = cut == TBevelCut::bvRaised ? QColor(Qt::white) : QColor(128, 128, 128);
        QColor dark = cut == TBevelCut::bvRaised ? QColor(128, 128, 128) : QColor(Qt::white);
        for (int i = 0; i < bevelWidth && r.width() > 1 && r.height() > 1; ++i) {
            if (cut != TBevelCut::bvSpace) {
                p.setPen(light);
                p.drawLine(r.topLeft(), r.topRight());
                p.drawLine(r.topLeft(), r.bottomLeft());
                p.setPen(dark);
                p.drawLine(r.bottomLeft(), r.bottomRight());
                p.drawLine(r.topRight(), r.bottomRight());
            }
            r.adjust(1, 1, -1, -1);
        }
    }

    TControl& control_;
};

PanelWidget* Panel(QWidget* w) {
    return static_cast<PanelWidget*>(w);
}

} // namespace

PanelPeer::PanelPeer(TControl& control, QWidget* parent)
    : WidgetPeer(new PanelWidget(control, parent)) {
    Widget()->setFocusPolicy(Qt::NoFocus);
}

void PanelPeer::SetText(const std::string& cp950) {
    Panel(Widget())->caption = ToQt(cp950);
    Widget()->update();
}

void PanelPeer::SetAlignment(TAlignment alignment) {
    Panel(Widget())->alignment = alignment == TAlignment::taCenter         ? Qt::AlignHCenter
                                 : alignment == TAlignment::taRightJustify ? Qt::AlignRight
                                                                           : Qt::AlignLeft;
    Widget()->update();
}

void PanelPeer::SetBevel(TBevelCut outer, TBevelCut inner, int width) {
    PanelWidget* panel = Panel(Widget());
    panel->outer = outer;
    panel->inner = inner;
    panel->bevelWidth = width;
    panel->update();
}
