// The form's window: a fixed size unless sizeable, only the title bar buttons asked for, placed
// at its design position or centred on the screen when shown. Closing it asks the form.
#include "platform/forms/qt/FormPeer.h"

#include "platform/forms/qt/Text.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

namespace {

class FormWidget : public QWidget {
public:
    explicit FormWidget(TForm& form) : QWidget(nullptr), form_(form) {}

protected:
    // The form decides: its OnCloseQuery runs, and it hides itself when allowed.
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        form_.Close();
    }

private:
    TForm& form_;
};

} // namespace

FormPeer::FormPeer(TForm& form) : widget_(new FormWidget(form)) {}

void FormPeer::SetBounds(const TRect& bounds) {
    bounds_ = bounds;
    ApplySize();
    Widget()->move(bounds.Left, bounds.Top);
}

void FormPeer::ApplySize() {
    bool sizeable =
        style_ == TFormBorderStyle::bsSizeable || style_ == TFormBorderStyle::bsSizeToolWin;
    if (sizeable) {
        Widget()->setMinimumSize(0, 0);
        Widget()->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        Widget()->resize(bounds_.Width, bounds_.Height);
    } else {
        Widget()->setFixedSize(bounds_.Width, bounds_.Height);
    }
}

void FormPeer::SetText(const std::string& cp950) {
    widget_.SetText(cp950);
}

void FormPeer::SetVisible(bool visible) {
    if (visible && position_ == TPosition::poScreenCenter) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect area = screen->availableGeometry();
            Widget()->move(area.center() - QPoint(bounds_.Width / 2, bounds_.Height / 2));
        }
    }
    Widget()->setVisible(visible);
}

void FormPeer::SetBorder(TFormBorderStyle style, TBorderIcons icons) {
    style_ = style;
    Qt::WindowFlags flags = Qt::Window;
    if (style == TFormBorderStyle::bsNone) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (icons.SystemMenu)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (icons.Minimize && style != TFormBorderStyle::bsDialog)
            flags |= Qt::WindowMinimizeButtonHint;
        if (icons.Maximize && (style == TFormBorderStyle::bsSizeable))
            flags |= Qt::WindowMaximizeButtonHint;
    }
    bool shown = Widget()->isVisible();
    Widget()->setWindowFlags(flags);
    ApplySize();
    if (shown)
        Widget()->show();
}

TPixelImage FormPeer::Grab() {
    QImage image = Widget()->grab().toImage();
    // On a high-DPI screen the grab holds device pixels: bring it back to logical ones.
    if (image.size() != Widget()->size())
        image = image.scaled(Widget()->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image = image.convertToFormat(QImage::Format_RGB32);
    TPixelImage out;
    out.Width = image.width();
    out.Height = image.height();
    out.Pixels.reserve(static_cast<std::size_t>(out.Width) * out.Height);
    for (int y = 0; y < out.Height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < out.Width; ++x)
            out.Pixels.push_back(line[x] & 0xFFFFFF);
    }
    return out;
}
