// A control as an absolutely placed element of its parent's element. Labels and static texts
// are this as it is; panels and edits add their own.
#pragma once

#include "platform/forms/Control.h"
#include "platform/forms/Peers.h"
#include "platform/forms/web/DomElement.h"
#include "platform/forms/web/EventTarget.h"

// What a child's element goes into: a form or a panel.
class TWebContainer {
public:
    virtual ~TWebContainer() = default;
    virtual int ContainerElement() const = 0;
};

class TWebControlPeer : public IControlPeer, public TWebContainer, public TWebEventTarget {
public:
    TWebControlPeer(TControl& control, TDomKind kind, TWebContainer& parent);

    int ContainerElement() const override { return element_.Id(); }

    void SetBounds(const TRect& bounds) override { element_.SetBounds(bounds); }
    void SetText(const std::string& cp950) override { element_.SetText(cp950); }
    void SetColor(TColor color) override { element_.SetColor(color); }
    void SetFont(const TFont& font) override { element_.SetFont(font); }
    void SetVisible(bool visible) override { element_.SetVisible(visible); }
    void SetAlignment(TAlignment alignment) override;
    void SetTabOrder(int order) override;

    void OnClick() override { control_.Click(); }

protected:
    const TDomElement& Element() const { return element_; }

private:
    TControl& control_;
    TDomElement element_;
};
