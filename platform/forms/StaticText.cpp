// TStaticText's own properties: alignment and the control it labels.
#include "platform/forms/StaticText.h"

#include "platform/forms/Alignment.h"

// Stores the alignment and the labelled control; only the alignment goes to the peer, at once if
// there is one and again from InitPeer.
void TStaticText::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    if (Peer())
        Peer()->SetAlignment(alignment_);
}

void TStaticText::InitPeer(IControlPeer& peer) {
    TWinControl::InitPeer(peer);
    peer.SetAlignment(alignment_);
}

bool TStaticText::SetProperty(std::string_view name, const TPropertyValue& value) {
    if (name == "Alignment") {
        SetAlignment(AlignmentValue(value));
        return true;
    }
    if (name == "FocusControl") {
        const std::string& id = value.AsIdentifier();
        // The name is looked up through the owner, so the control must already be there when this
        // property is applied. A missing owner, an unknown name and a component that is not a
        // TWinControl all give null and end in the exception.
        auto* control = Owner() ? dynamic_cast<TWinControl*>(Owner()->FindComponent(id)) : nullptr;
        if (!control)
            throw Exception("no control named " + id);
        SetFocusControl(control);
        return true;
    }
    return TWinControl::SetProperty(name, value);
}
