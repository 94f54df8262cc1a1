// TStaticText: a caption in a window of its own, naming the control it labels.
#pragma once

#include "platform/forms/Control.h"

class TStaticText : public TWinControl {
public:
    explicit TStaticText(TComponent* AOwner) : TWinControl(AOwner) {}

    const char* ClassName() const override { return "TStaticText"; }

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    // The control that takes the focus for this caption's accelerator.
    TWinControl* FocusControl() const { return focusControl_; }
    void SetFocusControl(TWinControl* control) { focusControl_ = control; }

    bool SetProperty(std::string_view name, const TPropertyValue& value) override;

protected:
    TControlKind Kind() const override { return TControlKind::StaticText; }
    void InitPeer(IControlPeer& peer) override;

private:
    TAlignment alignment_ = TAlignment::taLeftJustify;
    TWinControl* focusControl_ = nullptr;
};
