// TForm: the window's own properties, its events, and the published names the reader binds.
#include "platform/forms/Form.h"

#include "platform/forms/Application.h"
#include "platform/forms/Backend.h"
#include "platform/forms/FormDescription.h"
#include "platform/forms/FormReader.h"

// The form starts hidden, so the window stays out of sight until Show. Without an initialized
// Application no peer is made: formPeer_ stays null, the setters just record their values, and
// GrabImage returns an empty image.
TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) {
    SetVisible(false);
    if (Application.Initialized()) {
        auto peer = CreateFormPeer(*this);
        // The raw pointer must be taken before the move. SetPeer takes ownership, and formPeer_
        // then gives access to the calls that only a form's peer has.
        formPeer_ = peer.get();
        SetPeer(std::move(peer));
        formPeer_->SetBorder(borderStyle_, borderIcons_);
        formPeer_->SetPosition(position_);
    }
}

TForm::~TForm() {
    // OnDestroy ran in BeforeDestruction (Free): the derived form is gone by now.
    // The children go while the form and its peer are still whole.
    DestroyComponents();
    Application.FormDestroyed(this);
}

void TForm::BeforeDestruction() {
    if (destroyed_)
        return;
    // Set before the handler runs, so a second call, even one made from inside OnDestroy, returns
    // at once and the event runs at most once.
    destroyed_ = true;
    Application.HandleEvent([this] {
        if (OnDestroy)
            OnDestroy(this);
    });
}

void TForm::AfterConstruction() {
    Application.HandleEvent([this] {
        if (OnCreate)
            OnCreate(this);
    });
}

// ClassName() is virtual, so the call belongs in the derived constructor, where it gives the
// derived name; during TForm's own constructor it would give "TForm". Publish calls have to come
// first, because BindMember and FindHandler search only what has been published by then.
void TForm::ReadDescription() {
    ApplyForm(*this, FormDescription(ClassName()));
}

void TForm::SetClientSize(int width, int height) {
    SetBounds(Left(), Top(), width, height);
}

void TForm::SetPosition(TPosition position) {
    position_ = position;
    if (formPeer_)
        formPeer_->SetPosition(position_);
}

void TForm::SetBorder(TFormBorderStyle style, TBorderIcons icons) {
    borderStyle_ = style;
    borderIcons_ = icons;
    if (formPeer_)
        formPeer_->SetBorder(style, icons);
}

void TForm::SetIme() {
    Screen.ActivateIme(imeName_, imeMode_, *this);
}

void TForm::Show() {
    if (showing_)
        return;
    // Set before OnShow, so a handler that calls Show again returns at the check above instead of
    // running the event recursively.
    showing_ = true;
    Application.HandleEvent([this] {
        if (OnShow)
            OnShow(this);
    });
    // The result of HandleEvent is not looked at here, unlike in Close: the window is shown
    // whatever the handler's outcome.
    SetVisible(true);
}

void TForm::Hide() {
    showing_ = false;
    SetVisible(false);
}

void TForm::Close() {
    // Starts true, so a form without an OnCloseQuery handler closes. If HandleEvent returns false
    // the answer is forced to false, and the form stays open whatever the handler had stored in
    // canClose.
    bool canClose = true;
    if (!Application.HandleEvent([this, &canClose] {
            if (OnCloseQuery)
                OnCloseQuery(this, canClose);
        }))
        canClose = false;
    if (!canClose)
        return;
    // Closing only hides the form. The object and its components live on, and Show can bring it
    // back.
    Hide();
    if (Application.MainForm() == this)
        Application.Terminate();
}

TPixelImage TForm::GrabImage() {
    return formPeer_ ? formPeer_->Grab() : TPixelImage{};
}

// Names are compared exactly, and the first match decides. component must not be null, since a
// failed Bind goes on to read its class name for the message.
bool TForm::BindMember(std::string_view name, TComponent* component) {
    for (TMember& m : members_) {
        if (m.Name != name)
            continue;
        // Bind stores the result of a dynamic_cast in the form's member, so on a class mismatch
        // the member is already null when the exception leaves, and Bound stays false.
        if (!m.Bind(component))
            throw Exception("member " + m.Name + " is not of class " + component->ClassName());
        m.Bound = true;
        return true;
    }
    return false;
}

// The pointer refers to an element of handlers_, so a later Publish that grows the vector can
// invalidate it. Copy the handler rather than keeping the pointer.
const THandler* TForm::FindHandler(std::string_view name) const {
    for (const auto& [n, handler] : handlers_)
        if (n == name)
            return &handler;
    return nullptr;
}

std::vector<std::string> TForm::UnboundMembers() const {
    std::vector<std::string> names;
    for (const TMember& m : members_)
        if (!m.Bound)
            names.push_back(m.Name);
    return names;
}

namespace {

TBorderIcons BorderIconsValue(const TPropertyValue& value) {
    // biHelp is accepted as a valid name, but the result has only three flags, so it has no
    // effect.
    value.CheckSet({"biSystemMenu", "biMinimize", "biMaximize", "biHelp"});
    const auto& set = value.AsSet();
    return {TPropertyValue::SetHas(set, "biSystemMenu"), TPropertyValue::SetHas(set, "biMinimize"),
            TPropertyValue::SetHas(set, "biMaximize")};
}

} // namespace

// The form's own names are tried first and the rest go to TWinControl. Width, Height and Align
// return false here rather than falling through, which keeps the base class from applying them.
bool TForm::SetProperty(std::string_view name, const TPropertyValue& value) {
    if (name == "ClientWidth") {
        // Each dimension arrives as a separate property, so the other is passed on unchanged:
        // ClientWidth = 640 on a form 480 high gives 640 by 480.
        SetClientSize(value.AsIntegerIn(0, kMaxCoordinate), ClientHeight());
    } else if (name == "ClientHeight") {
        SetClientSize(ClientWidth(), value.AsIntegerIn(0, kMaxCoordinate));
    } else if (name == "Width" || name == "Height" || name == "Align") {
        return false; // a form is sized by its client area
    } else if (name == "Position") {
        SetPosition(value.AsEnum<TPosition>({{"poDesigned", TPosition::poDesigned},
                                             {"poDefault", TPosition::poDefault},
                                             {"poDefaultPosOnly", TPosition::poDefaultPosOnly},
                                             {"poDefaultSizeOnly", TPosition::poDefaultSizeOnly},
                                             {"poScreenCenter", TPosition::poScreenCenter}}));
    } else if (name == "BorderStyle") {
        using S = TFormBorderStyle;
        SetBorder(value.AsEnum<S>({{"bsNone", S::bsNone},
                                   {"bsSingle", S::bsSingle},
                                   {"bsSizeable", S::bsSizeable},
                                   {"bsDialog", S::bsDialog},
                                   {"bsToolWindow", S::bsToolWindow},
                                   {"bsSizeToolWin", S::bsSizeToolWin}}),
                  borderIcons_);
    } else if (name == "BorderIcons") {
        // The peer takes style and icons in one call, so each of the two properties passes its new
        // half with the stored other half, and their order in the description does not matter.
        SetBorder(borderStyle_, BorderIconsValue(value));
    } else if (name == "PixelsPerInch") {
        pixelsPerInch_ = value.AsInteger();
        if (pixelsPerInch_ != 96)
            throw Exception("the layout is in pixels at 96 pixels per inch");
    } else if (name == "TextHeight") {
        textHeight_ = value.AsInteger();
    } else if (name == "OldCreateOrder") {
        // The creation order where OnCreate runs inside the constructor is not supported.
        if (value.AsBoolean())
            throw Exception("OldCreateOrder = True is not supported");
    } else if (name == "ImeName") {
        // Name and mode are only stored here; the input method changes when SetIme hands both to
        // Screen.
        SetImeName(value.AsString());
    } else if (name == "ImeMode") {
        using M = TImeMode;
        SetImeMode(value.AsEnum<M>({{"imDisable", M::imDisable},
                                    {"imClose", M::imClose},
                                    {"imOpen", M::imOpen},
                                    {"imDontCare", M::imDontCare},
                                    {"imSAlpha", M::imSAlpha},
                                    {"imAlpha", M::imAlpha},
                                    {"imHira", M::imHira},
                                    {"imSKata", M::imSKata},
                                    {"imKata", M::imKata},
                                    {"imChinese", M::imChinese},
                                    {"imSHanguel", M::imSHanguel},
                                    {"imHanguel", M::imHanguel}}));
    } else {
        return TWinControl::SetProperty(name, value);
    }
    return true;
}

// Covers the four events a form adds; other names, such as OnClick, go on to the base class.
bool TForm::SetEvent(std::string_view name, const THandler& handler) {
    if (name == "OnCreate")
        AssignHandler(OnCreate, handler);
    else if (name == "OnShow")
        AssignHandler(OnShow, handler);
    else if (name == "OnCloseQuery")
        AssignHandler(OnCloseQuery, handler);
    else if (name == "OnDestroy")
        AssignHandler(OnDestroy, handler);
    else
        return TWinControl::SetEvent(name, handler);
    return true;
}
