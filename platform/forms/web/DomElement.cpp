// Texts cross to the page as UTF-8, colours as 0xRRGGBB, fonts as CSS family lists.
#include "platform/forms/web/DomElement.h"

#include "platform/forms/web/Fonts.h"
#include "platform/forms/web/Text.h"

TDomElement::TDomElement(TDomKind kind, int parent, const std::string& name)
    : id_(lintuvo_dom_create(static_cast<int>(kind), parent, name.c_str())) {}

TDomElement::~TDomElement() {
    lintuvo_dom_remove(id_);
}

void TDomElement::SetBounds(const TRect& bounds) {
    lintuvo_dom_bounds(id_, bounds.Left, bounds.Top, bounds.Width, bounds.Height);
}

void TDomElement::SetText(const std::string& cp950) {
    lintuvo_dom_text(id_, PageText(cp950).c_str());
}

void TDomElement::SetColor(TColor color) {
    lintuvo_dom_color(id_, static_cast<int>(ColorToRgb(color)));
}

void TDomElement::SetFont(const TFont& font) {
    lintuvo_dom_font(id_, CssFontFamilies(font.Name).c_str(), CssFontPixels(font.Height), font.Bold,
                     font.Italic, font.Underline, font.StrikeOut,
                     static_cast<int>(ColorToRgb(font.Color)));
}

void TDomElement::SetVisible(bool visible) {
    lintuvo_dom_visible(id_, visible);
}
