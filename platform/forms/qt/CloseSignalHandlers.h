// The handlers of SIGTERM, SIGHUP and SIGINT, which turn each into a close request that the
// message loop answers (CloseSignals.h). Free of Qt, for the program's entry.
#pragma once

// Installs the handlers, once per process; they stay until it ends. A signal that comes before the
// message loop runs waits for it. The program calls this first thing, so that a signal during its
// start-up is not the end of it either.
void InstallCloseSignalHandlers();

// The pipe's end that holds one byte per signal received; -1 when it could not be made.
int CloseSignalPipe();
