// Input methods from the keyboard layout list and imm32.
#include "platform/forms/win32/ImeSource.h"

#include "platform/forms/Form.h"
#include "platform/forms/win32/FormPeer.h"
#include "platform/sysutils/Cp950Wide.h"

#include <imm.h>

#include <algorithm>

namespace {

class TSystemKeyboardLayouts : public IKeyboardLayouts {
public:
    std::vector<HKL> Layouts() override {
        int count = ::GetKeyboardLayoutList(0, nullptr);
        std::vector<HKL> layouts(static_cast<std::size_t>(std::max(count, 0)));
        if (count > 0)
            layouts.resize(
                static_cast<std::size_t>(::GetKeyboardLayoutList(count, layouts.data())));
        return layouts;
    }

    bool IsIme(HKL layout) override { return ::ImmIsIME(layout) != FALSE; }

    std::wstring Description(HKL layout) override {
        UINT length = ::ImmGetDescriptionW(layout, nullptr, 0);
        if (length == 0)
            return {};
        std::wstring name(length + 1, L'\0');
        name.resize(::ImmGetDescriptionW(layout, name.data(), length + 1));
        return name;
    }

    bool DoubleByteSystem() override { return ::GetSystemMetrics(SM_DBCSENABLED) != 0; }

    void Activate(HKL layout) override { ::ActivateKeyboardLayout(layout, 0); }

    void SetMode(HWND window, TImeMode mode) override {
        if (mode == TImeMode::imDontCare)
            return;
        if (mode == TImeMode::imDisable) {
            ::ImmAssociateContextEx(window, nullptr, 0);
            return;
        }
        ::ImmAssociateContextEx(window, nullptr, IACE_DEFAULT);
        if (HIMC context = ::ImmGetContext(window)) {
            ::ImmSetOpenStatus(context, mode == TImeMode::imClose ? FALSE : TRUE);
            ::ImmReleaseContext(window, context);
        }
    }
};

} // namespace

std::unique_ptr<IKeyboardLayouts> SystemKeyboardLayouts() {
    return std::make_unique<TSystemKeyboardLayouts>();
}

TWin32ImeSource::TWin32ImeSource(std::unique_ptr<IKeyboardLayouts> layouts)
    : layouts_(std::move(layouts)) {}

std::vector<std::string> TWin32ImeSource::InstalledImes() {
    std::vector<std::string> names;
    for (HKL layout : layouts_->Layouts()) {
        if (!layouts_->IsIme(layout))
            continue;
        std::wstring description = layouts_->Description(layout);
        auto name = WideToCp950(description);
        if (!description.empty() && name)
            names.push_back(*name);
    }
    return names;
}

void TWin32ImeSource::Activate(const std::string& imeName, TImeMode mode, TForm& form) {
    auto* peer = dynamic_cast<TWin32FormPeer*>(form.Peer());
    ActivateFor(imeName, mode, peer ? peer->Handle() : nullptr);
}

void TWin32ImeSource::ActivateFor(const std::string& imeName, TImeMode mode, HWND window) {
    // Input methods belong to the East Asian systems; elsewhere nothing is switched.
    if (!layouts_->DoubleByteSystem())
        return;
    for (HKL layout : layouts_->Layouts()) {
        if (layouts_->IsIme(layout) && WideToCp950(layouts_->Description(layout)) == imeName) {
            layouts_->Activate(layout);
            break;
        }
    }
    if (window)
        layouts_->SetMode(window, mode);
}
