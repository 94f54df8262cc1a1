// The message loop's side of the close signals: it reads what the handlers wrote and closes the
// main form through its normal close.
#include "platform/forms/qt/CloseSignals.h"

#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/forms/qt/CloseSignalHandlers.h"

#include <unistd.h>

CloseSignals::CloseSignals()
    : notifier_((InstallCloseSignalHandlers(), CloseSignalPipe()), QSocketNotifier::Read) {
    notifier_.setEnabled(CloseSignalPipe() >= 0);
    connect(&notifier_, &QSocketNotifier::activated, this, [this] { Received(); });
}

void CloseSignals::Received() {
    unsigned char bytes[64];
    while (read(CloseSignalPipe(), bytes, sizeof bytes) > 0) {
    }
    // Several signals, or one while a close runs, ask once: a form already closed stays closed.
    TForm* form = Application.MainForm();
    if (form != nullptr && form->Showing())
        form->Close();
    else if (form == nullptr)
        Application.Terminate();
}
