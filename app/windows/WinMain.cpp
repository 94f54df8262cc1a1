// Lintuvo.exe's entry point: the application object, its title, the main window and the loop.
#include "platform/forms/Application.h"
#include "ui/Form1.h"

#include "platform/Windows.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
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
