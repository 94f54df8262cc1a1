// The Qt application: the QApplication, its message loop, the signals that close it and the
// error box.
#pragma once

#include "platform/forms/Peers.h"
#include "platform/forms/qt/CloseSignals.h"

#include <QApplication>

#include <memory>

class ApplicationPeer : public IApplicationPeer {
public:
    ApplicationPeer();
    ~ApplicationPeer() override;

    void SetTitle(const std::string& cp950) override;
    void Run() override;
    void Quit() override;
    void ProcessMessages(int waitMs) override;
    void ShowError(const std::string& title, const std::string& message) override;

private:
    std::unique_ptr<QApplication> app_;
    std::unique_ptr<CloseSignals> closeSignals_; // needs app_; goes before it
};
