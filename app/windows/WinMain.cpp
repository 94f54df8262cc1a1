// Lintuvo.exe's entry point; it ignores its arguments, the command line included.
#include "app/Program.h"

#include "platform/Windows.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return RunProgram();
}
