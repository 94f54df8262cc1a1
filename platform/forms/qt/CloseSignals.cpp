// The message loop's side of the close signals: it reads what the handlers wrote and closes the
// main form through its normal close.
#include "platform/forms/qt/CloseSignals.h"

#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/forms/qt/CloseSignalHandlers.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <unistd.h>

CloseSignals::CloseSignals()
    : notifier_((InstallCloseSignalHandlers(), CloseSignalPipe()), QSocketNotifier::Read) {
    notifier_.setEnabled(CloseSignalPipe() >= 0);
    connect(&notifier_, &QSocketNotifier::activated, this, [this] { OnSignal(); });
}

void CloseSignals::OnSignal() {
    unsigned char bytes[64];
    while (read(CloseSignalPipe(), bytes, sizeof bytes) > 0) {
    }
    received_ = true;
    // An open box is answered as its button would answer it, and its own loop ends; the close
    // then runs once the code that showed the box has gone on.
    bool boxClosed = false;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(window); box != nullptr && box->isVisible()) {
            box->done(QMessageBox::Ok);
            boxClosed = true;
        }
    if (boxClosed) {
        QTimer::singleShot(0, this, [this] { Close(); });
        return;
    }
    Close();
}

void CloseSignals::Close() {
    // Several signals, or one while a close runs, ask once: a form already closed stays closed.
    TForm* form = Application.MainForm();
    if (form != nullptr && form->Showing())
        form->Close();
    else if (form == nullptr)
        Application.Terminate();
}
