// TPanel: button-face colour and a raised one-pixel bevel unless told otherwise.
#include "platform/forms/Panel.h"

#include "platform/forms/Alignment.h"

namespace {

// Turns a panel's alignment and bevel properties into stored values and peer calls. SetProperty
// converts a description value and then uses the public setters, which store first and forward
// only when a peer exists. InitPeer replays whatever has been stored by then, and names not
// handled here go on to TWinControl.
TBevelCut BevelValue(const TPropertyValue& value) {
    return value.AsEnum<TBevelCut>({{"bvNone", TBevelCut::bvNone},
                                    {"bvLowered", TBevelCut::bvLowered},
                                    {"bvRaised", TBevelCut::bvRaised},
                                    {"bvSpace", TBevelCut::bvSpace}});
}

} // namespace

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner) {
    parentColor_ = false;
}

void TPanel::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    if (Peer())
        Peer()->SetAlignment(alignment_);
}

// The peer takes the three bevel values in one call, so a caller changing one of them passes the
// other two as they stand.
void TPanel::SetBevel(TBevelCut outer, TBevelCut inner, int width) {
    bevelOuter_ = outer;
    bevelInner_ = inner;
    bevelWidth_ = width;
    if (Peer())
        Peer()->SetBevel(outer, inner, width);
}

void TPanel::InitPeer(IControlPeer& peer) {
    TWinControl::InitPeer(peer);
    peer.SetAlignment(alignment_);
    peer.SetBevel(bevelOuter_, bevelInner_, bevelWidth_);
}

bool TPanel::SetProperty(std::string_view name, const TPropertyValue& value) {
    if (name == "Alignment")
        SetAlignment(AlignmentValue(value));
    else if (name == "BevelOuter")
        SetBevel(BevelValue(value), bevelInner_, bevelWidth_);
    else if (name == "BevelInner")
        SetBevel(bevelOuter_, BevelValue(value), bevelWidth_);
    else if (name == "BevelWidth") {
        int width = value.AsInteger();
        // Zero and negative widths are refused before anything is stored, so the panel keeps its
        // previous bevel.
        if (width < 1)
            throw Exception("a bevel is at least 1 pixel wide");
        SetBevel(bevelOuter_, bevelInner_, width);
    } else
        return TWinControl::SetProperty(name, value);
    return true;
}
