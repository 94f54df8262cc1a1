// A TForm as one box of its client size in the page, which the page's script scales as a whole
// to fit the browser's window. Its caption is the document's title.
#pragma once

#include "platform/forms/Form.h"
#include "platform/forms/web/ControlPeer.h"

class TWebFormPeer : public IFormPeer, public TWebContainer {
public:
    explicit TWebFormPeer(TForm& form) : form_(form), element_(TDomKind::Form, 0, form.Name()) {}

    int ContainerElement() const override { return element_.Id(); }

    // Only the client size counts: the page places the box.
    void SetBounds(const TRect& bounds) override;
    void SetText(const std::string& cp950) override;
    void SetColor(TColor color) override { element_.SetColor(color); }
    void SetFont(const TFont& font) override { element_.SetFont(font); }
    void SetVisible(bool visible) override;
    void SetBorder(TFormBorderStyle, TBorderIcons) override {}
    void SetPosition(TPosition) override {}
    // The page cannot read its own pixels as they are drawn: nothing (tests take the browser's
    // own screenshots).
    TPixelImage Grab() override { return {}; }

private:
    TForm& form_;
    TDomElement element_;
};
