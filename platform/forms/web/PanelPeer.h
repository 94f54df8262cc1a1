// A TPanel as a real <button>: focusable, named by its caption for screen readers, and its
// press, by mouse, touch, keyboard or a screen reader, is the control's Click.
#pragma once

#include "platform/forms/web/ControlPeer.h"

class TWebPanelPeer : public TWebControlPeer {
public:
    TWebPanelPeer(TControl& control, TWebContainer& parent);

    void SetBevel(TBevelCut outer, TBevelCut inner, int width) override;
};
