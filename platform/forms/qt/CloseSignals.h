// SIGTERM, SIGHUP and SIGINT as a close request for the main form, answered by the message loop
// as the window's own close button is: the close query runs, then the form's destruction.
#pragma once

#include <QObject>
#include <QSocketNotifier>

class CloseSignals : public QObject {
public:
    // Installs the handlers if that is not done yet (CloseSignalHandlers.h), and watches them.
    CloseSignals();

private:
    void Received();

    QSocketNotifier notifier_;
};
