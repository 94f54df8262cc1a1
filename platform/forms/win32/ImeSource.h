// The installed input methods of Windows: the keyboard layouts that are input methods, under
// their display names, and switching one on for a form. The system calls sit behind a small
// seam, since few systems (and Wine only in part) have the input methods to test with.
#pragma once

#include "platform/forms/Form.h"
#include "platform/forms/Screen.h"

#include "platform/Windows.h"

#include <memory>
#include <string>
#include <vector>

class IKeyboardLayouts {
public:
    virtual ~IKeyboardLayouts() = default;
    virtual std::vector<HKL> Layouts() = 0;               // GetKeyboardLayoutList
    virtual bool IsIme(HKL layout) = 0;                   // ImmIsIME
    virtual std::wstring Description(HKL layout) = 0;     // ImmGetDescriptionW
    virtual bool DoubleByteSystem() = 0;                  // GetSystemMetrics(SM_DBCSENABLED)
    virtual void Activate(HKL layout) = 0;                // ActivateKeyboardLayout
    virtual void SetMode(HWND window, TImeMode mode) = 0; // the window's input context
};

std::unique_ptr<IKeyboardLayouts> SystemKeyboardLayouts();

class TWin32ImeSource : public IImeSource {
public:
    explicit TWin32ImeSource(std::unique_ptr<IKeyboardLayouts> layouts);

    // Names in code page 950; one without a code page 950 form could never be asked for: left out.
    std::vector<std::string> InstalledImes() override;
    void Activate(const std::string& imeName, TImeMode mode, TForm& form) override;
    // Activate's work for a form's window.
    void ActivateFor(const std::string& imeName, TImeMode mode, HWND window);

private:
    std::unique_ptr<IKeyboardLayouts> layouts_;
};
