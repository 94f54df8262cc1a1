// TEdit: white box, tab stop, text limited in code page 950 bytes.
#include "platform/forms/Edit.h"

#include "platform/forms/Application.h"

// A text box that keeps its text in the caption field of TControl, so SetText goes through
// SetCaption and reaches the peer. Text changed by the user comes back through TextChanged, which
// only stores it, since the peer already has it. The length limit is kept here, sent to the peer
// and checked by Fits.
TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner) {
    parentColor_ = false;
    tabStop_ = true;
    SetColor(clWindow);
}

void TEdit::SetText(const std::string& cp950) {
    SetCaption(cp950);
}

void TEdit::SetMaxLength(int bytes) {
    maxLength_ = bytes < 0 ? 0 : bytes;
    if (Peer())
        Peer()->SetMaxLength(maxLength_);
}

bool TEdit::Fits(std::string_view cp950) const {
    // Counts bytes, not characters: with a limit of 5, two double-byte characters fit and a third
    // does not.
    return maxLength_ == 0 || cp950.size() <= static_cast<std::size_t>(maxLength_);
}

void TEdit::KeyPress(char& Key) {
    // Key is captured by reference, so what the handler writes to it reaches the peer that called.
    Application.HandleEvent([this, &Key] {
        if (OnKeyPress)
            OnKeyPress(this, Key);
    });
}

void TEdit::TextChanged(const std::string& cp950) {
    StoreText(cp950);
}

void TEdit::InitPeer(IControlPeer& peer) {
    TWinControl::InitPeer(peer);
    peer.SetMaxLength(maxLength_);
}

bool TEdit::SetProperty(std::string_view name, const TPropertyValue& value) {
    if (name == "Text")
        SetText(value.AsString());
    else if (name == "MaxLength")
        SetMaxLength(value.AsInteger());
    else if (name == "Caption")
        return false; // an edit has a text, not a caption
    else
        return TWinControl::SetProperty(name, value);
    return true;
}

bool TEdit::SetEvent(std::string_view name, const THandler& handler) {
    if (name == "OnKeyPress") {
        AssignHandler(OnKeyPress, handler);
        return true;
    }
    return TWinControl::SetEvent(name, handler);
}
