// SIGTERM, SIGHUP and SIGINT as a close request for the main form, answered by the message loop
// as the window's own close button is: the close query runs, then the form's destruction. A
// message box open at the time is closed first, and none opens after (a logout waits for no
// one to answer a box).
#pragma once

#include <QObject>
#include <QSocketNotifier>

class CloseSignals : public QObject {
public:
    // Installs the handlers if that is not done yet (CloseSignalHandlers.h), and watches them.
    CloseSignals();

    // Whether a close signal has come: boxes are then not shown.
    bool Received() const { return received_; }

private:
    void OnSignal();
    void Close();

    bool received_ = false;
    QSocketNotifier notifier_;
};
