// Screen: what the form layer knows of the desktop; here, the installed input methods.
#pragma once

#include <memory>
#include <string>
#include <vector>

class TForm;

enum class TImeMode {
    imDisable,
    imClose,
    imOpen,
    imDontCare,
    imSAlpha,
    imAlpha,
    imHira,
    imSKata,
    imKata,
    imChinese,
    imSHanguel,
    imHanguel
};

// Where the list of input methods comes from, and how one is switched on. The backend gives the
// system's; tests install their own.
class IImeSource {
public:
    virtual ~IImeSource() = default;
    // Display names in code page 950, in any order, possibly repeated.
    virtual std::vector<std::string> InstalledImes() = 0;
    // Activates the input method of that name for the program and sets its mode for the form.
    virtual void Activate(const std::string& imeName, TImeMode mode, TForm& form) = 0;
};

class TScreen {
public:
    TScreen();
    ~TScreen();

    // The installed input methods' names, read once from the source: sorted by their code page 950
    // bytes, without duplicates.
    const std::vector<std::string>& Imes();

    // Replaces the source (null: back to the backend's); the list is read anew on next use.
    void SetImeSource(std::unique_ptr<IImeSource> source);

    // TForm::SetIme's way to the source.
    void ActivateIme(const std::string& imeName, TImeMode mode, TForm& form);

private:
    IImeSource& Source();

    std::unique_ptr<IImeSource> source_;
    std::vector<std::string> imes_;
    bool imesRead_ = false;
};

extern TScreen Screen;
