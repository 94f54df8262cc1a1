// A static text: a STATIC window, filled with its own colour through the parent's
// WM_CTLCOLORSTATIC.
#pragma once

#include "platform/forms/win32/ControlPeer.h"

class TWin32StaticTextPeer : public TWin32ControlPeer {
public:
    TWin32StaticTextPeer(TControl& control, TWin32Container& parent);

    void SetAlignment(TAlignment alignment) override;
};
