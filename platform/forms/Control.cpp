// Controls keep their state and push every change to their peer; containers align children.
#include "platform/forms/Control.h"

#include "platform/forms/Application.h"
#include "platform/forms/Backend.h"

#include <algorithm>

// Keeps the state of controls and mirrors it to an optional native peer: setters store a value and
// forward it if a peer exists, and InitPeer hands over the stored state when one is created later.
// A peer needs a parent that has one, so giving a container its peer also creates those of its
// children, down the tree. Colour and font may be inherited; a change travels down through
// AppearanceChanged and ParentChanged. Containers place aligned children in AlignControls. While a
// description is loading, peer creation and layout are put off.
TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

// Leaving the parent drops the peer and takes this control out of the parent's list, which would
// otherwise keep a dangling pointer.
TControl::~TControl() {
    SetParent(nullptr);
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_)
        return;
    // The native side was created inside the old parent's, so it is dropped, not moved. CreatePeer
    // builds a new one under the new parent from the stored state.
    if (parent_) {
        peer_.reset();
        parent_->RemoveControl(this);
    }
    parent_ = parent;
    if (!parent_)
        return;
    parent_->InsertControl(this);
    // While a description is read, the peer waits for Loaded: it then gets each property once,
    // as the description leaves it, not every value on the way (the parent's font before the
    // control's own, each of its parts in turn).
    if (!Loading())
        CreatePeer();
    if (align_ != TAlign::alNone)
        parent_->AlignControls();
}

// Does nothing when a peer exists, so SetParent and Loaded may both call it, even after the
// parent's InitPeer has already supplied one.
void TControl::CreatePeer() {
    if (!peer_ && parent_ && parent_->Peer() && Application.Initialized())
        SetPeer(CreateControlPeer(*this, Kind(), *parent_->Peer()));
}

void TControl::Loaded() {
    TComponent::Loaded();
    CreatePeer();
}

void TControl::SetPeer(std::unique_ptr<IControlPeer> peer) {
    peer_ = std::move(peer);
    if (peer_)
        InitPeer(*peer_);
}

void TControl::InitPeer(IControlPeer& peer) {
    peer.SetBounds(bounds_);
    peer.SetText(text_);
    // Color() and Font() rather than the fields, so that inherited values reach the peer too.
    peer.SetColor(Color());
    peer.SetFont(Font());
    peer.SetVisible(visible_);
}

void TControl::SetBounds(int left, int top, int width, int height) {
    // Negative sizes are stored as 0. An unchanged rectangle stops here, and a mere move does not
    // count as a resize below.
    TRect bounds{left, top, std::max(width, 0), std::max(height, 0)};
    if (bounds == bounds_)
        return;
    bool resized = bounds.Width != bounds_.Width || bounds.Height != bounds_.Height;
    bounds_ = bounds;
    if (peer_)
        peer_->SetBounds(bounds_);
    if (resized)
        Resized();
}

void TControl::SetAlign(TAlign align) {
    if (align == align_)
        return;
    align_ = align;
    if (parent_)
        parent_->AlignControls();
}

void TControl::SetCaption(const std::string& cp950) {
    text_ = cp950;
    if (peer_)
        peer_->SetText(text_);
}

// Climbs until a control has its own colour or has no parent; a control without a parent uses
// color_ even when it is set to inherit.
TColor TControl::Color() const {
    return parentColor_ && parent_ ? parent_->Color() : color_;
}

void TControl::SetColor(TColor color) {
    // Both fields must be set before AppearanceChanged, because inheriting children read them back
    // through Color().
    color_ = color;
    parentColor_ = false;
    if (peer_)
        peer_->SetColor(color_);
    AppearanceChanged();
}

void TControl::SetParentColor(bool value) {
    parentColor_ = value;
    ParentChanged();
}

const TFont& TControl::Font() const {
    return parentFont_ && parent_ ? parent_->Font() : font_;
}

void TControl::SetFont(const TFont& font) {
    font_ = font;
    parentFont_ = false;
    if (peer_)
        peer_->SetFont(font_);
    AppearanceChanged();
}

void TControl::SetParentFont(bool value) {
    // Font() has to be read before the flag changes; afterwards it would return the old font_
    // instead of the inherited font.
    if (!value && parentFont_)
        font_ = Font(); // keeps the font it showed until now
    parentFont_ = value;
    ParentChanged();
}

// Sends the effective values, so a control that inherits only one of the two simply receives its
// own value again for the other, and then passes the change on to its children.
void TControl::ParentChanged() {
    if (peer_) {
        peer_->SetColor(Color());
        peer_->SetFont(Font());
    }
    AppearanceChanged();
}

void TControl::SetVisible(bool visible) {
    if (visible == visible_)
        return;
    visible_ = visible;
    if (peer_)
        peer_->SetVisible(visible_);
}

// An exception from OnClick is reported by HandleEvent and does not reach the caller.
void TControl::Click() {
    Application.HandleEvent([this] {
        if (OnClick)
            OnClick(this);
    });
}

void TControl::SetFontProperty(std::string_view name, const TPropertyValue& value) {
    // Starts from the font in effect, so a description that sets only Font.Height keeps the
    // parent's name, colour and style. SetFont then ends the inheritance, and later parts build on
    // this copy.
    TFont font = Font();
    if (name == "Name") {
        font.Name = value.AsString();
    } else if (name == "Height") {
        font.Height = value.AsInteger();
    } else if (name == "Color") {
        font.Color = value.Kind == TPropertyValue::TKind::Identifier
                         ? value.AsEnum<TColor>({{"clWindowText", clWindowText},
                                                 {"clBtnText", clBtnText},
                                                 {"clBlack", clBlack},
                                                 {"clWhite", clWhite}})
                         : value.AsInteger();
    } else if (name == "Charset") {
        font.Charset = value.Kind == TPropertyValue::TKind::Identifier
                           ? value.AsEnum<int>({{"ANSI_CHARSET", ANSI_CHARSET},
                                                {"DEFAULT_CHARSET", DEFAULT_CHARSET},
                                                {"CHINESEBIG5_CHARSET", CHINESEBIG5_CHARSET}})
                           : value.AsInteger();
    } else if (name == "Style") {
        value.CheckSet({"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
        const auto& set = value.AsSet();
        // The set replaces the whole style: [fsBold] turns bold on and the other three off, even
        // if the parent's font had them.
        font.Bold = TPropertyValue::SetHas(set, "fsBold");
        font.Italic = TPropertyValue::SetHas(set, "fsItalic");
        font.Underline = TPropertyValue::SetHas(set, "fsUnderline");
        font.StrikeOut = TPropertyValue::SetHas(set, "fsStrikeOut");
    } else {
        throw Exception("unknown font property");
    }
    SetFont(font);
}

namespace {

TColor ColorValue(const TPropertyValue& value) {
    if (value.Kind == TPropertyValue::TKind::Identifier)
        return value.AsEnum<TColor>({{"clBtnFace", clBtnFace},
                                     {"clWindow", clWindow},
                                     {"clWindowText", clWindowText},
                                     {"clBtnText", clBtnText},
                                     {"clBlack", clBlack},
                                     {"clWhite", clWhite}});
    return value.AsInteger();
}

} // namespace

bool TControl::SetProperty(std::string_view name, const TPropertyValue& value) {
    // A reference is enough, since SetBounds takes its numbers by value before it changes bounds_.
    // Each branch replaces one number and passes the other three back.
    const TRect& b = bounds_;
    if (name == "Left") {
        SetBounds(value.AsIntegerIn(kMinCoordinate, kMaxCoordinate), b.Top, b.Width, b.Height);
    } else if (name == "Top") {
        SetBounds(b.Left, value.AsIntegerIn(kMinCoordinate, kMaxCoordinate), b.Width, b.Height);
    } else if (name == "Width") {
        SetBounds(b.Left, b.Top, value.AsIntegerIn(0, kMaxCoordinate), b.Height);
    } else if (name == "Height") {
        SetBounds(b.Left, b.Top, b.Width, value.AsIntegerIn(0, kMaxCoordinate));
    } else if (name == "Align") {
        SetAlign(value.AsEnum<TAlign>({{"alNone", TAlign::alNone},
                                       {"alTop", TAlign::alTop},
                                       {"alBottom", TAlign::alBottom},
                                       {"alLeft", TAlign::alLeft},
                                       {"alRight", TAlign::alRight},
                                       {"alClient", TAlign::alClient}}));
    } else if (name == "Anchors") {
        value.CheckSet({"akLeft", "akTop", "akRight", "akBottom"});
        const auto& set = value.AsSet();
        SetAnchors({TPropertyValue::SetHas(set, "akLeft"), TPropertyValue::SetHas(set, "akTop"),
                    TPropertyValue::SetHas(set, "akRight"),
                    TPropertyValue::SetHas(set, "akBottom")});
    } else if (name == "Caption") {
        SetCaption(value.AsString());
    } else if (name == "Color") {
        SetColor(ColorValue(value));
    } else if (name == "ParentColor") {
        SetParentColor(value.AsBoolean());
    } else if (name == "ParentFont") {
        SetParentFont(value.AsBoolean());
    } else if (name.starts_with("Font.")) {
        SetFontProperty(name.substr(5), value);
    } else if (name == "Visible") {
        SetVisible(value.AsBoolean());
    } else {
        return TComponent::SetProperty(name, value);
    }
    return true;
}

bool TControl::SetEvent(std::string_view name, const THandler& handler) {
    if (name == "OnClick") {
        AssignHandler(OnClick, handler);
        return true;
    }
    return TComponent::SetEvent(name, handler);
}

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

// Each SetParent(nullptr) removes the child from controls_, which is what ends the loop. The
// children's peers are gone before the base destructor drops this control's own.
TWinControl::~TWinControl() {
    // Children owned elsewhere outlive this parent: let them go first.
    while (!controls_.empty())
        controls_.back()->SetParent(nullptr);
}

void TWinControl::InsertControl(TControl* control) {
    controls_.push_back(control);
}

void TWinControl::RemoveControl(TControl* control) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
}

// A child with its own colour and its own font stops the walk, since nothing below it can inherit
// from here.
void TWinControl::AppearanceChanged() {
    for (TControl* c : controls_)
        if (c->parentColor_ || c->parentFont_)
            c->ParentChanged();
}

void TWinControl::InitPeer(IControlPeer& peer) {
    TControl::InitPeer(peer);
    peer.SetTabStop(tabStop_);
    // A negative order is not sent, which leaves the peer's own ordering alone.
    if (tabOrder_ >= 0)
        peer.SetTabOrder(tabOrder_);
    // Children inserted before this peer existed get theirs now; SetPeer runs their InitPeer,
    // which does the same one level down.
    for (TControl* c : controls_)
        if (!c->Peer() && Application.Initialized())
            c->SetPeer(CreateControlPeer(*c, c->Kind(), peer));
}

void TWinControl::SetTabOrder(int order) {
    tabOrder_ = order;
    if (Peer())
        Peer()->SetTabOrder(order);
}

void TWinControl::SetTabStop(bool value) {
    tabStop_ = value;
    if (Peer())
        Peer()->SetTabStop(value);
}

// Each aligned child cuts its strip from `rest`, in the order top, bottom, left, right, client, so
// top and bottom strips span the full width and the side ones fit between them. In a 200 by 100
// area at (0, 0), a top child 20 high, a bottom one 10 high and a left one 50 wide leave the
// client child 150 by 70 at (50, 20).
void TWinControl::AlignControls() {
    if (Loading())
        return; // the stored positions decide the order: wait until they are all read
    TRect rest = ClientRect();
    // Hidden children take no room. The group is a separate list sorted by the positions before
    // this pass, and the stable sort keeps insertion order for equal ones.
    auto placed = [this](TAlign align, auto before) {
        std::vector<TControl*> group;
        for (TControl* c : controls_)
            if (c->Align() == align && c->Visible())
                group.push_back(c);
        std::stable_sort(group.begin(), group.end(), before);
        return group;
    };
    for (TControl* c :
         placed(TAlign::alTop, [](TControl*a, TControl*b) { return a->Top() < b->Top(); })) {
        c->SetBounds(rest.Left, rest.Top, rest.Width, c->Height());
        rest.Top += c->Height();
        rest.Height = std::max(rest.Height - c->Height(), 0);
    }
    for (TControl* c :
         placed(TAlign::alBottom, [](TControl*a, TControl*b) { return a->Top() > b->Top(); })) {
        // The height shrinks first, so that rest.Bottom() is the top edge of this child. The
        // lowest child comes first and gets the outer edge.
        rest.Height = std::max(rest.Height - c->Height(), 0);
        c->SetBounds(rest.Left, rest.Bottom(), rest.Width, c->Height());
    }
    for (TControl* c :
         placed(TAlign::alLeft, [](TControl*a, TControl*b) { return a->Left() < b->Left(); })) {
        c->SetBounds(rest.Left, rest.Top, c->Width(), rest.Height);
        rest.Left += c->Width();
        rest.Width = std::max(rest.Width - c->Width(), 0);
    }
    for (TControl* c :
         placed(TAlign::alRight, [](TControl*a, TControl*b) { return a->Left() > b->Left(); })) {
        // As at the bottom: the width shrinks first, which makes rest.Right() the child's left
        // edge.
        rest.Width = std::max(rest.Width - c->Width(), 0);
        c->SetBounds(rest.Right(), rest.Top, c->Width(), rest.Height);
    }
    // `rest` is not reduced here, so several client children would all get the same rectangle.
    for (TControl* c : placed(TAlign::alClient, [](TControl*, TControl*) { return false; }))
        c->SetBounds(rest.Left, rest.Top, rest.Width, rest.Height);
}

bool TWinControl::SetProperty(std::string_view name, const TPropertyValue& value) {
    if (name == "TabOrder") {
        SetTabOrder(value.AsInteger());
        return true;
    }
    if (name == "TabStop") {
        SetTabStop(value.AsBoolean());
        return true;
    }
    return TControl::SetProperty(name, value);
}
