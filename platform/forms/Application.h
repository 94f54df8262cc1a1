// Application: the program's single application object. It starts the backend, owns the forms,
// runs the message loop and reports exceptions that escape event handlers.
#pragma once

#include "platform/forms/Component.h"
#include "platform/forms/Exception.h"
#include "platform/forms/Peers.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

class TForm;

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    const char* ClassName() const override { return "TApplication"; }

    // Starts the backend; components created before have no native side. Calling it again does
    // nothing. Throws Exception when no user interface can start.
    void Initialize();
    bool Initialized() const { return peer_ != nullptr; }

    // The program's name on the desktop (task bar); window captions stay their own.
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& cp950);

    // Creates a form owned by the application and stores it in `reference` before OnCreate runs;
    // the first form created becomes the main form.
    template <typename T> void CreateForm(T*& reference) {
        T* form = new T(this);
        reference = form;
        if (!mainForm_)
            mainForm_ = form;
        form->AfterConstruction();
    }
    TForm* MainForm() const { return mainForm_; }

    // Shows the main form and handles messages until it closes; then Finalize.
    void Run();
    // Frees the forms, then shuts the backend down (Initialize may start it again). Whatever did
    // not Run calls it before the program ends: once static objects are being destroyed, the
    // backend's own are gone and it cannot be torn down any more.
    void Finalize();
    void Terminate();
    bool Terminated() const { return terminated_; }

    // Shows the exception's message in a message box titled with Title (on standard error
    // before Initialize).
    void ShowException(const Exception& e);
    // When set, takes over reporting of exceptions that escape event handlers.
    std::function<void(TObject* Sender, const Exception& E)> OnException;

    // Runs an event handler. An exception that escapes it is reported (OnException, else
    // ShowException) and the program goes on. Returns false when the handler threw.
    bool HandleEvent(const std::function<void()>& handler) noexcept;

    // Handles the pending messages.
    void ProcessMessages();
    // Handles messages until `done` holds or `limit` has passed; returns whether `done` holds.
    bool ProcessMessagesUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

    IApplicationPeer* Peer() const { return peer_.get(); }

    // A form is going away: it stops being the main form.
    void FormDestroyed(TForm* form);

private:
    std::unique_ptr<IApplicationPeer> peer_;
    std::string title_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
};

extern TApplication Application;
