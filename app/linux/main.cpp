// The program's entry on Linux.
#include "app/Program.h"
#include "app/linux/CommandLine.h"
#include "platform/forms/qt/CloseSignalHandlers.h"
#include "platform/forms/qt/Display.h"
#include "platform/library/posix/BoundedUnload.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {

    // Answered from the terminal, before anything looks for a display.
    if (const TCommandLineRequest request = ReadCommandLine(argc, argv);
        request != TCommandLineRequest::RunProgram) {
        std::fputs(CommandLineAnswer(request), stdout);
        // Output that could not be written (a full disk, a closed pipe) is a failure to say so.
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            std::perror("lintuvo: standard output");
            return 1;
        }
        return 0;
    }
    // A write to a pipe nobody reads (standard error to a log reader that died, `lintuvo 2>&1 |
    // head`) fails instead of ending the program; the probe starts with it at its default again.
    // The answers above keep the default: a closed pipe ends them, as it ends any filter.
    std::signal(SIGPIPE, SIG_IGN);
    InstallCloseSignalHandlers();
    // Qt would abort without a display; say why and stop instead.
    if (std::optional<std::string> problem = ChooseDisplay()) {
        std::fprintf(stderr, "lintuvo: %s\n", problem->c_str());
        return 1;
    }
    const int status = RunProgram();
    // The window is closed and its close has run. A voice module that could not be unloaded
    // (its own thread holds the loader's lock) would hold exit's finalisers for ever.
    if (UnloadLeftGoing()) {
        std::fflush(nullptr);
        _exit(status);
    }
    return status;
}
