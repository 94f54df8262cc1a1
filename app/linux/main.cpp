// The program's entry on Linux: the application object, the main window and the message loop.
#include "platform/forms/Application.h"
#include "platform/forms/qt/Display.h"
#include "ui/Form1.h"

#include <cstdio>

int main() {
    // Qt would abort without a display; say why and stop instead.
    if (std::optional<std::string> problem = DisplayProblem()) {
        std::fprintf(stderr, "lintuvo: %s\n", problem->c_str());
        return 1;
    }
    try {
        Application.Initialize();
        Application.SetTitle("Lintuvo");
        Application.CreateForm(Form1);
        Application.Run();
    } catch (const Exception& e) {
        Application.ShowException(e);
    }
    // The application object's teardown, while the backend can still be torn down (Run has
    // done it already unless an exception cut it short).
    Application.Finalize();
    return 0;
}
