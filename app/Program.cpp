// The start-up steps shared by main and WinMain.
#include "app/Program.h"

#include "platform/forms/Application.h"
#include "ui/Form1.h"

int RunProgram() {
    try {
        Application.Initialize();
        Application.SetTitle("Lintuvo");
        Application.CreateForm(Form1);
        Application.Run();
    } catch (const Exception& e) {
        Application.ShowException(e);
    }
    // The application object's teardown (Run has done it already unless an exception cut it
    // short), while the backend's own objects still exist.
    Application.Finalize();
    return 0;
}
