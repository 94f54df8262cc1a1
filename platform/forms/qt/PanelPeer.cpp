// The panel paints itself like the classic one: background, bevels, then the caption centred
// vertically and aligned as told; a click released over it is the control's Click. Screen
// readers see it as the push button it acts as, named by its caption, pressed as it is clicked.
#include "platform/forms/qt/PanelPeer.h"

#include "platform/forms/InputEventTime.h"
#include "platform/forms/qt/EventTime.h"
#include "platform/forms/qt/Fonts.h"
#include "platform/forms/qt/Text.h"

#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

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
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            TInputEventScope release(EventTimeMs(*event));
            Click();
        }
    }

public:
    void Click() { control_.Click(); }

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

class PanelAccessible : public QAccessibleWidget {
public:
    explicit PanelAccessible(PanelWidget* panel) : QAccessibleWidget(panel, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return Panel(widget())->caption;
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // Queued, as a button's own press is: the screen reader's call returns at once, and the
    // handlers run from the message loop as a click's do.
    void doAction(const QString& action) override {
        if (action != pressAction())
            return;
        PanelWidget* panel = Panel(widget());
        QTimer::singleShot(0, panel, [panel] { panel->Click(); });
    }
};

QAccessibleInterface* PanelAccessibleFactory(const QString&, QObject* object) {
    if (auto* panel = dynamic_cast<PanelWidget*>(object))
        return new PanelAccessible(panel);
    return nullptr;
}

} // namespace

PanelPeer::PanelPeer(TControl& control, QWidget* parent)
    : WidgetPeer(new PanelWidget(control, parent)) {
    Widget()->setFocusPolicy(Qt::NoFocus);
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(PanelAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
}

void PanelPeer::SetText(const std::string& cp950) {
    Panel(Widget())->caption = ToQt(cp950);
    Widget()->update();
    QAccessibleEvent renamed(Widget(), QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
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
