// A TEdit as an <input> that takes only what code page 950 holds, within MaxLength bytes of it;
// one-byte characters and Enter go through OnKeyPress first, as on Windows. Its accessible name
// is the caption of the static text that names it.
#pragma once

#include "platform/forms/Edit.h"
#include "platform/forms/web/ControlPeer.h"

class TWebEditPeer : public TWebControlPeer {
public:
    TWebEditPeer(TEdit& edit, TWebContainer& parent);

    void SetText(const std::string& cp950) override;
    void SetMaxLength(int bytes) override;
    void SetTabStop(bool tabStop) override;

    int OnKeyPress(int key) override;
    std::string OnFit(const std::string& kept, const std::string& typed) override;
    bool OnChanged(const std::string& utf8) override;
    void OnClick() override {} // a box is clicked into, not pressed

    // Names the box after the static text whose FocusControl it is (when the form shows: the
    // description sets FocusControl after the box exists).
    void UpdateAccessibleName();

private:
    TEdit& edit_;
    std::size_t maxBytes_ = 0;
    std::string lastGood_;
};
