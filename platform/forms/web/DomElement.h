// One element of the page, owned: created with its kind, removed when this goes. The properties
// every control has are set through it.
#pragma once

#include "platform/forms/Graphics.h"
#include "platform/forms/web/Dom.h"

#include <string>

class TDomElement {
public:
    // `name`: the component's (empty for a form, whose name comes later).
    TDomElement(TDomKind kind, int parent, const std::string& name);
    ~TDomElement();
    TDomElement(const TDomElement&) = delete;
    TDomElement& operator=(const TDomElement&) = delete;

    int Id() const { return id_; }

    void SetBounds(const TRect& bounds);
    void SetText(const std::string& cp950);
    void SetColor(TColor color);
    void SetFont(const TFont& font);
    void SetVisible(bool visible);

private:
    int id_;
};
