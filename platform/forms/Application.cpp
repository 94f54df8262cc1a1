// Application: backend start, the form list, the message loop and the one guard that every
// event handler runs under.
#include "platform/forms/Application.h"

#include "platform/forms/Backend.h"
#include "platform/forms/Form.h"

#include <algorithm>
#include <cstdio>

// Ties the program's lifetime to one backend peer: Initialize creates it, Run shows the main form
// and hands control to the peer's message loop, and Finalize destroys the forms before the peer.
// Events enter through HandleEvent, which turns an exception that escapes a handler into a report
// and a false result. Without a peer, titles are only stored, errors take the route that needs no
// application, and message calls return at once.
TApplication Application;

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() {
    if (peer_) {
        // Too late for the backend (see Finalize): leave it and its forms to the end of the
        // process.
        static_cast<void>(peer_.release());
        LeaveComponents();
    }
}

void TApplication::Finalize() {
    DestroyComponents();
    mainForm_ = nullptr;
    peer_.reset();
}

void TApplication::Initialize() {
    if (peer_)
        return;
    peer_ = CreateApplicationPeer(*this);
    // A title set before the backend started was only stored; it reaches the new peer here.
    if (!title_.empty())
        peer_->SetTitle(title_);
}

void TApplication::SetTitle(const std::string& cp950) {
    title_ = cp950;
    if (peer_)
        peer_->SetTitle(title_);
}

void TApplication::Run() {
    if (!mainForm_)
        return;
    // Cleared before Show, so that a Terminate called while the form is being shown still counts
    // and the loop is skipped.
    terminated_ = false;
    mainForm_->Show();
    if (peer_ && !terminated_)
        peer_->Run();
    Finalize();
}

void TApplication::Terminate() {
    terminated_ = true;
    if (peer_)
        peer_->Quit();
}

void TApplication::FormDestroyed(TForm* form) {
    if (mainForm_ == form)
        mainForm_ = nullptr;
}

void TApplication::ShowException(const Exception& e) {
    if (peer_)
        peer_->ShowError(title_, e.Message());
    else
        ShowErrorWithoutApplication(title_, e.Message());
}

bool TApplication::HandleEvent(const std::function<void()>& handler) noexcept {
    auto report = [this](const Exception& e) {
        try {
            if (OnException)
                OnException(this, e);
            else
                ShowException(e);
        } catch (...) {
            // The reporter itself may throw. HandleEvent is noexcept, so letting that out would
            // end the program.
            std::fprintf(stderr, "%s\n", e.Message().c_str());
        }
    };
    try {
        if (peer_)
            peer_->RunHandler(handler);
        else
            handler();
        return true;
    } catch (const Exception& e) {
        report(e);
    } catch (const std::exception& e) {
        report(Exception(e.what()));
    } catch (...) {
        report(Exception("unknown exception"));
    }
    return false;
}

void TApplication::ProcessMessages() {
    if (peer_)
        peer_->ProcessMessages(0);
}

bool TApplication::ProcessMessagesUntil(const std::function<bool()>& done,
                                        std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !peer_)
            return done();
        // A turn gets at most 50 ms, so that `done` is tested again soon: with 120 ms left it gets
        // 50, with 20 left it gets 20.
        peer_->ProcessMessages(static_cast<int>(std::min<long long>(left.count(), 50)));
    }
    return true;
}
