// What the Linux program's command line asks for before any window opens: only --help and
// --version are understood, and every other argument is ignored.
#pragma once

enum class TCommandLineRequest { RunProgram, ShowHelp, ShowVersion };

// The first --help or --version among the arguments (none counts after "--"), else RunProgram.
TCommandLineRequest ReadCommandLine(int argc, const char* const* argv);

// The text that answers a request other than RunProgram, ending in a newline.
const char* CommandLineAnswer(TCommandLineRequest request);
