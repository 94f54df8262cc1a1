// The classic self-pipe: the handler, which may run on any thread and interrupt anything, only
// writes the signal's number into a pipe that the message loop watches.
#include "platform/forms/qt/CloseSignalHandlers.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kCloseSignals[] = {SIGTERM, SIGHUP, SIGINT};

// Both ends stay open until the process ends: a signal that comes after the last loop, while the
// program is already closing, then finds a pipe to write to (no SIGPIPE), and nothing reads it.
int pipeEnds[2] = {-1, -1};

void WriteSignal(int number) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    // Non-blocking: a pipe full of unread requests already asks to close.
    [[maybe_unused]] const ssize_t written = write(pipeEnds[1], &byte, 1);
    errno = saved;
}

} // namespace

void InstallCloseSignalHandlers() {
    if (pipeEnds[0] >= 0 || pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = WriteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : kCloseSignals) {
        // A signal ignored from the start (nohup, a shell's background job) stays ignored, as
        // whoever started the program asked.
        struct sigaction previous {};
        if (sigaction(number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        sigaction(number, &action, nullptr);
    }
}

int CloseSignalPipe() {
    return pipeEnds[0];
}
