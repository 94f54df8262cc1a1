// The element is made before the peer registers for its events, and goes after it.
#include "platform/forms/web/ControlPeer.h"

TWebControlPeer::TWebControlPeer(TControl& control, TDomKind kind, TWebContainer& parent)
    : control_(control), element_(kind, parent.ContainerElement(), control.Name()) {
    Listen(element_.Id());
}

void TWebControlPeer::SetAlignment(TAlignment alignment) {
    int css = alignment == TAlignment::taRightJustify ? 1
              : alignment == TAlignment::taCenter     ? 2
                                                      : 0;
    lintuvo_dom_align(element_.Id(), css);
}

void TWebControlPeer::SetTabOrder(int order) {
    lintuvo_dom_tab_order(element_.Id(), order);
}
