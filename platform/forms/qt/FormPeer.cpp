// The form's window: a fixed size unless sizeable, only the title bar buttons asked for, placed
// at its design position or centred on the screen when shown. Closing it asks the form.
#include "platform/forms/qt/FormPeer.h"

#include "platform/forms/Application.h"
#include "platform/forms/StaticText.h"
#include "platform/forms/qt/Text.h"

#include <QAbstractNativeEventFilter>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <xcb/xcb.h>

namespace {

class FormWidget : public QWidget, public QAbstractNativeEventFilter {
public:
    explicit FormWidget(TForm& form) : QWidget(nullptr), form_(form) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~FormWidget() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    // Set when shown centred: the frame is centred once the window manager has put one round.
    bool centreFrame = false;

    // The screen's centre for the whole window, frame and all; the client area's when there is
    // no frame (yet).
    QPoint CentredPosition() const {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen)
            return pos();
        QRect area = screen->availableGeometry();
        QSize whole = frameGeometry().size();
        return area.topLeft() + QPoint((area.width() - whole.width()) / 2,
                                       (area.height() - whole.height()) / 2);
    }

protected:
    // The form decides: its OnCloseQuery runs, and it hides itself when allowed.
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        form_.Close();
    }

    // The window manager reparents the window and reports its frame with a move.
    void moveEvent(QMoveEvent* event) override {
        QWidget::moveEvent(event);
        if (centreFrame && frameGeometry().size() != size()) {
            centreFrame = false;
            move(CentredPosition());
        }
    }

    // A window of fixed size is never maximised, whoever asks: Qt's own title bar on Wayland
    // offers the button regardless, and some window managers ignore the hints. Queued, so that
    // the platform has finished with the state it reported.
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        if (event->type() != QEvent::WindowStateChange || minimumSize() != maximumSize())
            return;
        if (windowState() & Qt::WindowMaximized)
            QTimer::singleShot(0, this, [this] {
                if (minimumSize() == maximumSize())
                    setWindowState(windowState() & ~Qt::WindowMaximized);
            });
    }

    // On X another client may destroy the window (xdotool windowclose does); with nothing left
    // on screen the form ends as if closed.
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" || !testAttribute(Qt::WA_WState_Created))
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_DESTROY_NOTIFY)
            return false;
        auto* destroyed = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
        if (destroyed->window != static_cast<xcb_window_t>(internalWinId()))
            return false;
        QTimer::singleShot(0, this, [this] { WindowGone(); });
        return false;
    }

private:
    void WindowGone() {
        form_.Close();
        if (!form_.Showing())
            return;
        // The close was refused, but no window remains to keep open.
        form_.Hide();
        if (Application.MainForm() == &form_)
            Application.Terminate();
    }

    TForm& form_;
};

FormWidget* Form(QWidget* w) {
    return static_cast<FormWidget*>(w);
}

// Screen readers name a box by its caption: the static text that gives it the focus, without
// the colon that ends it.
void NameBoxesByTheirCaptions(const TForm& form) {
    for (int i = 0; i < form.ComponentCount(); ++i) {
        auto* caption = dynamic_cast<TStaticText*>(form.Components(i));
        if (!caption || !caption->FocusControl())
            continue;
        auto* box = dynamic_cast<WidgetPeer*>(caption->FocusControl()->Peer());
        if (!box)
            continue;
        QString name = ToQt(caption->Caption()).trimmed();
        while (name.endsWith(QChar(0xFF1A)) || name.endsWith(QLatin1Char(':')))
            name.chop(1);
        box->Widget()->setAccessibleName(name);
    }
}

// A plain top-level widget would read as a "filler" to screen readers: it is the window.
QAccessibleInterface* FormAccessibleFactory(const QString&, QObject* object) {
    if (auto* form = dynamic_cast<FormWidget*>(object))
        return new QAccessibleWidget(form, QAccessible::Window);
    return nullptr;
}

} // namespace

FormPeer::FormPeer(TForm& form) : form_(form), widget_(new FormWidget(form)) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(FormAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
}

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
    if (visible)
        NameBoxesByTheirCaptions(form_);
    if (visible && position_ == TPosition::poScreenCenter && !Widget()->isVisible()) {
        // Before the window manager frames it, the frame's size is unknown: the client area is
        // centred now, and the frame when it comes.
        Widget()->move(Form(Widget())->CentredPosition());
        Form(Widget())->centreFrame = true;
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
