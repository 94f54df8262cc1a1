// TPanel: a coloured area with a caption, centred by default, and a bevelled frame.
#pragma once

#include "platform/forms/Control.h"

// Holds a panel's caption alignment and bevel as plain fields with defaults. The getters read
// these fields and not the peer, so they answer even before a peer exists; the setters change them
// and tell the peer.
class TPanel : public TWinControl {
public:
    explicit TPanel(TComponent* AOwner);

    const char* ClassName() const override { return "TPanel"; }

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    TBevelCut BevelOuter() const { return bevelOuter_; }
    TBevelCut BevelInner() const { return bevelInner_; }
    int BevelWidth() const { return bevelWidth_; }
    // The lower limit on the width is checked in SetProperty, not here, so a direct caller must
    // pass at least 1.
    void SetBevel(TBevelCut outer, TBevelCut inner, int width);

    bool SetProperty(std::string_view name, const TPropertyValue& value) override;

protected:
    TControlKind Kind() const override { return TControlKind::Panel; }
    void InitPeer(IControlPeer& peer) override;

private:
    TAlignment alignment_ = TAlignment::taCenter;
    TBevelCut bevelOuter_ = TBevelCut::bvRaised;
    TBevelCut bevelInner_ = TBevelCut::bvNone;
    int bevelWidth_ = 1;
};
