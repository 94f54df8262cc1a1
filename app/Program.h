// The program's start-up steps, the same on every platform; the entry points only call them.
#pragma once

// Initialises the application, titles it, creates the main window and runs the message loop
// until that window closes. An exception that escapes is shown once in a message box. Returns
// the program's exit code, which is always 0.
int RunProgram();
