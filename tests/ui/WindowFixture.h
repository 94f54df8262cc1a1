// The main window in process, as the program creates it, with the logging fixture voice module
// in a current directory of the test's own and a drive C without one; input methods from a list
// the test gives. Exceptions that escape handlers are collected instead of shown.
#pragma once

#include "platform/forms/Application.h"
#include "platform/forms/Screen.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/fixtures/VoiceLog.h"
#include "ui/Form1.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Input methods as the test installs them; remembers each activation as "name mode".
class FakeImes : public IImeSource {
public:
    FakeImes(std::vector<std::string> names, std::vector<std::string>& activations)
        : names_(std::move(names)), activations_(activations) {}

    std::vector<std::string> InstalledImes() override { return names_; }
    void Activate(const std::string& name, TImeMode mode, TForm&) override {
        activations_.push_back(name + (mode == TImeMode::imOpen ? " open" : " not open"));
    }

private:
    std::vector<std::string> names_;
    std::vector<std::string>& activations_;
};

class WindowFixture : public ::testing::Test {
protected:
    WindowFixture() : installed_(UseDriveC(drive_.Path()) / "going32") {
        RemoveModule(installed_); // on Windows the system's own C:\going32
    }

    ~WindowFixture() override {
        if (Form1)
            Form1->Free();
        Form1 = nullptr;
        current_.reset();
        Screen.SetImeSource(nullptr);
        Application.OnException = nullptr;
    }

    // Creates the window the way the program does; `withModule`: a voice module to find.
    void Create(bool withModule = true, std::vector<std::string> imes = {}) {
        if (withModule)
            std::filesystem::copy_file(LINTUVO_LOGGING_VOICE_MODULE, Folder() / "govcapi.dll");
        current_.reset();
        current_ = std::make_unique<TCurrentDirectory>(Folder());
        Screen.SetImeSource(std::make_unique<FakeImes>(std::move(imes), activations_));
        Application.Initialize();
        Application.OnException = [this](TObject*, const Exception& e) {
            exceptions_.push_back(e.Message());
        };
        Application.CreateForm(Form1);
    }

    // The calls of the module's two entries so far.
    std::vector<TVoiceLogEntry> Calls() const { return ReadVoiceCalls(Log()); }
    std::vector<TVoiceLogEntry> Entries() const { return ReadVoiceLog(Log()); }
    std::filesystem::path Log() const { return Folder() / "govcapi.log"; }
    // The current directory while the window lives.
    const std::filesystem::path& Folder() const { return folder_.Path(); }

    // What one Speak logs: stop, then the text.
    static std::vector<TVoiceLogEntry> Spoken(const std::string& text) {
        return {StopSpeechEntry(), SpeechTextEntry(text)};
    }

    std::vector<std::string> activations_;
    std::vector<std::string> exceptions_;

private:
    static void RemoveModule(const std::filesystem::path& folder) {
        std::error_code error;
        std::filesystem::remove(folder / "govcapi.dll", error);
        std::filesystem::remove(folder / "govcapi.log", error);
    }

    TTempFolder drive_;
    TTempFolder folder_;
    std::filesystem::path installed_;
    std::unique_ptr<TCurrentDirectory> current_;
};
