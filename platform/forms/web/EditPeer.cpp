// Typing and pasting are fitted to the limit before they land (the page asks OnFit); anything
// else that changes the text (an input method, undo) is checked once done, and refused whole.
#include "platform/forms/web/EditPeer.h"

#include "platform/forms/StaticText.h"
#include "platform/forms/web/EditByteLimit.h"
#include "platform/forms/web/Text.h"

namespace {

// A caption as a name: without its accelerator marks and the colon that ends it.
std::string AccessibleNameOf(const std::string& utf8) {
    std::string name;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '&' && i + 1 < utf8.size())
            ++i; // "&&" is one ampersand, "&x" is x
        name += utf8[i];
    }
    for (bool trimmed = true; trimmed;) {
        trimmed = false;
        for (std::string_view end : {":", " ", "\xEF\xBC\x9A"}) { // ：, the full-width colon
            if (name.size() >= end.size() && name.ends_with(end)) {
                name.erase(name.size() - end.size());
                trimmed = true;
            }
        }
    }
    return name;
}

} // namespace

TWebEditPeer::TWebEditPeer(TEdit& edit, TWebContainer& parent)
    : TWebControlPeer(edit, TDomKind::Edit, parent), edit_(edit) {}

void TWebEditPeer::SetText(const std::string& cp950) {
    lastGood_ = cp950;
    TWebControlPeer::SetText(cp950);
}

void TWebEditPeer::SetMaxLength(int bytes) {
    maxBytes_ = bytes > 0 ? static_cast<std::size_t>(bytes) : 0;
    // The input counts UTF-16 units, never more than bytes: a second fence behind our own.
    lintuvo_dom_max_length(Element().Id(), static_cast<int>(maxBytes_));
}

void TWebEditPeer::SetTabStop(bool tabStop) {
    lintuvo_dom_tab_stop(Element().Id(), tabStop);
}

int TWebEditPeer::OnKeyPress(int key) {
    char c = static_cast<char>(key);
    edit_.KeyPress(c);
    return static_cast<unsigned char>(c);
}

std::string TWebEditPeer::OnFit(const std::string& kept, const std::string& typed) {
    return FitToByteLimit(kept, typed, maxBytes_);
}

bool TWebEditPeer::OnChanged(const std::string& utf8) {
    auto cp950 = WithinByteLimit(utf8, maxBytes_);
    if (!cp950 || !edit_.Fits(*cp950))
        return false;
    if (*cp950 != lastGood_) {
        lastGood_ = *cp950;
        edit_.TextChanged(*cp950);
    }
    return true;
}

void TWebEditPeer::UpdateAccessibleName() {
    const TComponent* owner = edit_.Owner();
    for (int i = 0; owner && i < owner->ComponentCount(); ++i) {
        auto* label = dynamic_cast<const TStaticText*>(owner->Components(i));
        if (label && label->FocusControl() == &edit_) {
            lintuvo_dom_accessible_name(Element().Id(),
                                        AccessibleNameOf(PageText(label->Caption())).c_str());
            return;
        }
    }
}
