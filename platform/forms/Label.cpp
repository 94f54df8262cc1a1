// TLabel's own property: the caption's alignment.
#include "platform/forms/Label.h"

#include "platform/forms/Alignment.h"

// Keeps the caption's alignment in the component and forwards it to the peer when there is one.
// InitPeer hands over the stored value, so an alignment set earlier still reaches the peer.
void TLabel::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    if (Peer())
        Peer()->SetAlignment(alignment_);
}

void TLabel::InitPeer(IControlPeer& peer) {
    TControl::InitPeer(peer);
    peer.SetAlignment(alignment_);
}

bool TLabel::SetProperty(std::string_view name, const TPropertyValue& value) {
    if (name == "Alignment") {
        SetAlignment(AlignmentValue(value));
        return true;
    }
    return TControl::SetProperty(name, value);
}
