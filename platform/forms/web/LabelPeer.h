// A TLabel: text on the parent, under the windowed controls, as a classic label is drawn.
#pragma once

#include "platform/forms/web/ControlPeer.h"

class TWebLabelPeer : public TWebControlPeer {
public:
    TWebLabelPeer(TControl& control, TWebContainer& parent)
        : TWebControlPeer(control, TDomKind::Label, parent) {}
};
