// The program's entry on Linux.
#include "app/Program.h"
#include "platform/forms/qt/Display.h"

#include <cstdio>

int main() {
    // Qt would abort without a display; say why and stop instead.
    if (std::optional<std::string> problem = ChooseDisplay()) {
        std::fprintf(stderr, "lintuvo: %s\n", problem->c_str());
        return 1;
    }
    return RunProgram();
}
