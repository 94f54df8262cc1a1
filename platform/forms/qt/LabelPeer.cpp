// QLabel for labels and static texts; a click released over it is the control's Click.
#include "platform/forms/qt/LabelPeer.h"

#include "platform/forms/InputEventTime.h"
#include "platform/forms/qt/EventTime.h"
#include "platform/forms/qt/Text.h"

#include <QMouseEvent>

namespace {

// Turns a left-button release into the control's Click, since QLabel has no click signal of its
// own.
class ClickableLabel : public QLabel {
public:
    ClickableLabel(TControl& control, QWidget* parent) : QLabel(parent), control_(control) {}

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        QLabel::mouseReleaseEvent(event);
        // Qt sends the release to the widget that was pressed even if the pointer has since left
        // it; on a label 80 wide, a release at x = 95 is dropped.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            // Named, so that it lasts until Click returns.
            TInputEventScope release(EventTimeMs(*event));
            control_.Click();
        }
    }

private:
    TControl& control_;
};

} // namespace

LabelPeer::LabelPeer(TControl& control, QWidget* parent)
    : WidgetPeer(new ClickableLabel(control, parent)) {
    // QLabel's default would guess, and show a caption like <b>x</b> as markup.
    Label()->setTextFormat(Qt::PlainText);
    Label()->setFocusPolicy(Qt::NoFocus);
    Label()->setMargin(0);
    Label()->setIndent(0);
    SetAlignment(TAlignment::taLeftJustify);
}

void LabelPeer::SetText(const std::string& cp950) {
    // ToQt throws before the label changes, so the old text stays.
    Label()->setText(ToQt(cp950));
}

void LabelPeer::SetAlignment(TAlignment alignment) {
    Qt::Alignment horizontal = alignment == TAlignment::taCenter         ? Qt::AlignHCenter
                               : alignment == TAlignment::taRightJustify ? Qt::AlignRight
                                                                         : Qt::AlignLeft;
    // One call sets both axes, so the top flag goes along each time.
    Label()->setAlignment(horizontal | Qt::AlignTop);
}
