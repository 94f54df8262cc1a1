// A label: no window of its own; its caption is drawn on the parent, beneath the parent's windows.
#pragma once

#include "platform/forms/win32/ControlPeer.h"

class TWin32LabelPeer : public TWin32ControlPeer {
public:
    using TWin32ControlPeer::TWin32ControlPeer;

    void SetAlignment(TAlignment alignment) override;
    void Paint(HDC dc) const override;

private:
    TAlignment alignment_ = TAlignment::taLeftJustify;
};
