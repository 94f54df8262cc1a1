// Geometry, colours, fonts and focus for any Qt peer.
#include "platform/forms/qt/WidgetPeer.h"

#include "platform/forms/Exception.h"
#include "platform/forms/qt/Fonts.h"
#include "platform/forms/qt/FormPeer.h"
#include "platform/forms/qt/Text.h"

#include <algorithm>
#include <vector>

namespace {

const char* const kTabOrder = "lintuvoTabOrder";

// Qt keeps one focus chain: link the siblings that have a tab order, in that order.
void ChainTabOrder(QWidget* parent) {
    std::vector<std::pair<int, QWidget*>> ordered;
    for (QObject* child : parent->children())
        if (auto* w = qobject_cast<QWidget*>(child)) {
            QVariant order = w->property(kTabOrder);
            if (order.isValid())
                ordered.emplace_back(order.toInt(), w);
        }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < ordered.size(); ++i)
        QWidget::setTabOrder(ordered[i - 1].second, ordered[i].second);
}

} // namespace

WidgetPeer::WidgetPeer(QWidget* widget) : widget_(widget) {
    widget_->setAutoFillBackground(true);
}

WidgetPeer::~WidgetPeer() {
    delete widget_.data();
}

void WidgetPeer::SetBounds(const TRect& bounds) {
    widget_->setGeometry(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
}

void WidgetPeer::SetText(const std::string& cp950) {
    widget_->setWindowTitle(ToQt(cp950));
}

void WidgetPeer::SetColor(TColor color) {
    QPalette palette = widget_->palette();
    palette.setColor(backgroundRole_, ToQColor(color));
    widget_->setPalette(palette);
}

void WidgetPeer::SetFont(const TFont& font) {
    widget_->setFont(ToQFont(font));
    QPalette palette = widget_->palette();
    palette.setColor(textRole_, ToQColor(font.Color));
    widget_->setPalette(palette);
}

void WidgetPeer::SetVisible(bool visible) {
    widget_->setVisible(visible);
}

void WidgetPeer::SetTabStop(bool tabStop) {
    if (widget_->focusPolicy() != Qt::NoFocus)
        widget_->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

void WidgetPeer::SetTabOrder(int order) {
    widget_->setProperty(kTabOrder, order);
    if (widget_->parentWidget())
        ChainTabOrder(widget_->parentWidget());
}

QWidget* ParentWidget(IControlPeer& parent) {
    if (auto* peer = dynamic_cast<WidgetPeer*>(&parent))
        return peer->Widget();
    if (auto* form = dynamic_cast<FormPeer*>(&parent))
        return form->Widget();
    throw Exception("a parent from another backend");
}
