// The two options a desktop program is expected to answer from a terminal.
#include "app/linux/CommandLine.h"

#include <string_view>

// Turns the arguments into a request by exact, case-sensitive comparison from left to right, the
// first match deciding, so `--version --help` gives ShowVersion; CommandLineAnswer then supplies
// the text for that request.
TCommandLineRequest ReadCommandLine(int argc, const char* const* argv) {
    // Index 0 is skipped as the program's name, and a null entry ends the scan before a
    // string_view is built from it.
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--")
            break;
        if (argument == "--help")
            return TCommandLineRequest::ShowHelp;
        if (argument == "--version")
            return TCommandLineRequest::ShowVersion;
    }
    return TCommandLineRequest::RunProgram;
}

const char* CommandLineAnswer(TCommandLineRequest request) {
    switch (request) {
    case TCommandLineRequest::ShowHelp:
        return "Usage: lintuvo [--help | --version]\n"
               "Teaches young children the numbers from 0 to 100 in Chinese: one window that\n"
               "counts up or down and reads each number aloud.\n"
               "\n"
               "  --help     print this text and exit\n"
               "  --version  print the version and exit\n";
    case TCommandLineRequest::ShowVersion:
        return "lintuvo " LINTUVO_VERSION "\n";
    case TCommandLineRequest::RunProgram:
        break;
    }
    // RunProgram gets an empty string, not null.
    return "";
}
