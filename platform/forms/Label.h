// TLabel: a caption drawn on its parent, in its parent's colour unless given one.
#pragma once

#include "platform/forms/Control.h"

class TLabel : public TControl {
public:
    explicit TLabel(TComponent* AOwner) : TControl(AOwner) {}

    const char* ClassName() const override { return "TLabel"; }

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);

    bool SetProperty(std::string_view name, const TPropertyValue& value) override;

protected:
    TControlKind Kind() const override { return TControlKind::Label; }
    void InitPeer(IControlPeer& peer) override;

private:
    TAlignment alignment_ = TAlignment::taLeftJustify;
};
