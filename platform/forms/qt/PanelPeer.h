// A TPanel as a painted widget: its colour, an optional bevel and the caption in the middle.
#pragma once

#include "platform/forms/Control.h"
#include "platform/forms/qt/WidgetPeer.h"

class PanelPeer : public WidgetPeer {
public:
    PanelPeer(TControl& control, QWidget* parent);

    void SetText(const std::string& cp950) override;
    void SetAlignment(TAlignment alignment) override;
    void SetBevel(TBevelCut outer, TBevelCut inner, int width) override;
};
