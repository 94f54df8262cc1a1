// The bevels are drawn by the page's box shadows, light above and left when raised.
#include "platform/forms/web/PanelPeer.h"

TWebPanelPeer::TWebPanelPeer(TControl& control, TWebContainer& parent)
    : TWebControlPeer(control, TDomKind::Panel, parent) {
    SetAlignment(TAlignment::taCenter);
}

void TWebPanelPeer::SetBevel(TBevelCut outer, TBevelCut inner, int width) {
    // The page knows none (0), lowered (1) and raised (2); a space is as wide as a bevel but shows
    // nothing.
    auto css = [](TBevelCut cut) {
        return cut == TBevelCut::bvLowered ? 1 : cut == TBevelCut::bvRaised ? 2 : 0;
    };
    lintuvo_dom_bevel(Element().Id(), css(outer), css(inner), width);
}
