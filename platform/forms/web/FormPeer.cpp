// The form box and what becomes true of its controls once it shows.
#include "platform/forms/web/FormPeer.h"

#include "platform/forms/web/EditPeer.h"
#include "platform/forms/web/Text.h"

void TWebFormPeer::SetBounds(const TRect& bounds) {
    element_.SetBounds({0, 0, bounds.Width, bounds.Height});
}

void TWebFormPeer::SetText(const std::string& cp950) {
    lintuvo_dom_title(PageText(cp950).c_str());
}

void TWebFormPeer::SetVisible(bool visible) {
    if (visible) {
        for (int i = 0; i < form_.ComponentCount(); ++i) {
            auto* control = dynamic_cast<TControl*>(form_.Components(i));
            if (auto* edit = control ? dynamic_cast<TWebEditPeer*>(control->Peer()) : nullptr)
                edit->UpdateAccessibleName();
        }
    }
    element_.SetVisible(visible);
}
