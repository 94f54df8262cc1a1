// A TStaticText: a text of its own above the label. The edit box it names takes its caption as
// its accessible name (see TWebEditPeer).
#pragma once

#include "platform/forms/web/ControlPeer.h"

class TWebStaticTextPeer : public TWebControlPeer {
public:
    TWebStaticTextPeer(TControl& control, TWebContainer& parent)
        : TWebControlPeer(control, TDomKind::StaticText, parent) {}
};
