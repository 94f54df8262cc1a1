// The program's entry on Linux.
#include "app/Program.h"
#include "app/linux/CommandLine.h"
#include "platform/forms/qt/CloseSignalHandlers.h"
#include "platform/forms/qt/Display.h"

#include <cstdio>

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
    InstallCloseSignalHandlers();
    // Qt would abort without a display; say why and stop instead.
    if (std::optional<std::string> problem = ChooseDisplay()) {
        std::fprintf(stderr, "lintuvo: %s\n", problem->c_str());
        return 1;
    }
    return RunProgram();
}
