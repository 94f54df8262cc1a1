// The program reads no command line, so Qt gets only the program's name. The title names the
// application for the desktop (window class, desktop entry); Qt's display name is left unset
// because it would be appended to every window caption.
#include "platform/forms/qt/ApplicationPeer.h"

#include "platform/forms/qt/Text.h"
#include "platform/sysutils/Cp950.h"

#include <QDirIterator>
#include <QEventLoop>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

int argc = 1;
char programName[] = "lintuvo";
char* argv[] = {programName, nullptr};

// The icon the program carries as resources under :/icons, one picture per size; none in
// programs that carry no icon (the tests). Each is read as PNG by name: a reader left to guess
// the format would open every image plugin installed to ask it, slowing every start.
QIcon BuiltInIcon() {
    QIcon icon;
    QDirIterator pictures(QStringLiteral(":/icons"), {QStringLiteral("*.png")}, QDir::Files,
                          QDirIterator::Subdirectories);
    while (pictures.hasNext()) {
        QImageReader reader(pictures.next(), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage picture = reader.read();
        if (!picture.isNull())
            icon.addPixmap(QPixmap::fromImage(picture));
    }
    return icon;
}

QtMessageHandler qtMessages = nullptr;

QApplication* keptApplication = nullptr;

// Qt gives up with a fatal message when no platform starts (a display that answered but is not
// one, a missing plugin), and would abort: the program ends with one line and status 1 instead,
// before it has loaded anything.
void EndOnFatal(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        qtMessages(type, context, message);
        return;
    }
    QString line = message.section(QLatin1Char('\n'), 0, 0);
    std::fprintf(stderr, "%s: %s\n", programName, line.toLocal8Bit().constData());
    std::_Exit(1);
}

} // namespace

ApplicationPeer::ApplicationPeer() {
    // One kept from an earlier start (see the destructor) starts again as it is.
    app_.reset(std::exchange(keptApplication, nullptr));
    if (!app_) {
        qtMessages = qInstallMessageHandler(EndOnFatal);
        app_ = std::make_unique<QApplication>(argc, argv);
        qInstallMessageHandler(qtMessages);
    }
    // The installed desktop entry; a build run in place has none, and that is fine.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.lintuvo.Lintuvo"));
    QIcon icon = BuiltInIcon();
    QApplication::setWindowIcon(icon.isNull() ? QIcon::fromTheme(QStringLiteral("lintuvo")) : icon);
    QGuiApplication::setQuitOnLastWindowClosed(false); // Application decides when the loop ends
    closeSignals_ = std::make_unique<CloseSignals>();
}

// Qt's Wayland client can hang in its own teardown (Qt 6.11; seen on a busy machine nearly every
// time): its event thread, told to quit while a read the main thread prepared for it is still
// open, ends without cancelling it, and the frame-event thread then waits for that reader in
// wl_display_read_events forever. On Wayland the QApplication is kept instead, its windows' ends
// sent to the compositor; the connection goes with the process.
ApplicationPeer::~ApplicationPeer() {
    closeSignals_.reset();
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    keptApplication = app_.release();
}

void ApplicationPeer::SetTitle(const std::string& cp950) {
    QCoreApplication::setApplicationName(ToQt(cp950));
}

void ApplicationPeer::Run() {
    QApplication::exec();
}

void ApplicationPeer::Quit() {
    QCoreApplication::quit();
}

void ApplicationPeer::ProcessMessages(int waitMs) {
    QCoreApplication::sendPostedEvents();
    if (waitMs <= 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void ApplicationPeer::ShowError(const std::string& title, const std::string& message) {
    // An error message must show even if its bytes are broken: then as Latin-1.
    auto text = [](const std::string& s) {
        std::optional<std::string> utf8 = Cp950ToUtf8(s);
        return utf8 ? QString::fromStdString(*utf8) : QString::fromLatin1(s.data(), s.size());
    };
    // Closing on a signal, the program waits for no one to answer: the message goes to
    // standard error.
    if (closeSignals_ && closeSignals_->Received()) {
        std::fprintf(stderr, "%s: %s\n", programName, text(message).toLocal8Bit().constData());
        return;
    }
    QMessageBox::critical(QApplication::activeWindow(), text(title), text(message));
}
