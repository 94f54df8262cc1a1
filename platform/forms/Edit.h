// TEdit: a one-line text box. Its text is code page 950 and never longer than MaxLength bytes.
#pragma once

#include "platform/forms/Control.h"

#include <string_view>

class TEdit : public TWinControl {
public:
    explicit TEdit(TComponent* AOwner);

    const char* ClassName() const override { return "TEdit"; }

    const std::string& Text() const { return TControl::Text(); }
    void SetText(const std::string& cp950);
    // In code page 950 bytes; 0: no limit. Applies to what the user types or pastes.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int bytes);
    // Whether the box may hold this text (the peer asks before accepting an edit).
    bool Fits(std::string_view cp950) const;

    TKeyPressEvent OnKeyPress;

    // Called by the peer for each typed character that is one byte in code page 950 (Enter: 13),
    // before the box takes it; runs OnKeyPress, which may change Key or set it to 0 to swallow it.
    void KeyPress(char& Key);
    // Called by the peer when the user changed the text.
    void TextChanged(const std::string& cp950);

    bool SetProperty(std::string_view name, const TPropertyValue& value) override;
    bool SetEvent(std::string_view name, const THandler& handler) override;

protected:
    TControlKind Kind() const override { return TControlKind::Edit; }
    void InitPeer(IControlPeer& peer) override;

private:
    int maxLength_ = 0;
};
