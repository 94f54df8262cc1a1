// TForm: a top-level window whose components, properties and event bindings come from its form
// description, read at construction. A derived form publishes its component members and
// handlers by name, then calls ReadDescription.
#pragma once

#include "platform/forms/Control.h"
#include "platform/forms/Screen.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    const char* ClassName() const override { return "TForm"; }

    // A form's bounds are its client area; Left and Top place the window on the screen.
    int ClientWidth() const { return Width(); }
    int ClientHeight() const { return Height(); }
    void SetClientSize(int width, int height);
    TRect ClientRect() const override { return {0, 0, Width(), Height()}; }

    TPosition Position() const { return position_; }
    void SetPosition(TPosition position);
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorder(TFormBorderStyle style, TBorderIcons icons);
    int PixelsPerInch() const { return pixelsPerInch_; }
    int TextHeight() const { return textHeight_; }

    const std::string& ImeName() const { return imeName_; }
    void SetImeName(const std::string& cp950) { imeName_ = cp950; }
    TImeMode ImeMode() const { return imeMode_; }
    void SetImeMode(TImeMode mode) { imeMode_ = mode; }
    // Activates the input method ImeName in mode ImeMode for this form (through Screen).
    void SetIme();

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TCloseQueryEvent OnCloseQuery;
    TNotifyEvent OnDestroy;

    // Runs OnShow, then shows the window.
    void Show();
    void Hide();
    // Asks OnCloseQuery; when allowed, hides the form, and closing the main form ends Run.
    // The peer calls this when the user closes the window.
    void Close();
    bool Showing() const { return showing_; }

    // The client area as drawn now; empty without a backend.
    TPixelImage GrabImage();

    // After construction, by Application.CreateForm: runs OnCreate.
    void AfterConstruction();

    // Used by the form reader: binds a published member to a created component (false: no
    // member of that name; throws when the component is of another class), finds a handler.
    bool BindMember(std::string_view name, TComponent* component);
    const THandler* FindHandler(std::string_view name) const;
    // Names of published members that no component was bound to.
    std::vector<std::string> UnboundMembers() const;

    bool SetProperty(std::string_view name, const TPropertyValue& value) override;
    bool SetEvent(std::string_view name, const THandler& handler) override;

protected:
    template <typename T> void Publish(const char* name, T*& member) {
        members_.push_back({name, [&member](TComponent* c) {
                                T* typed = dynamic_cast<T*>(c);
                                member = typed;
                                return typed != nullptr;
                            }});
    }
    template <typename F> void Publish(const char* name, void (F::*method)(TObject*)) {
        F* self = static_cast<F*>(this);
        handlers_.emplace_back(name,
                               TNotifyEvent([self, method](TObject* s) { (self->*method)(s); }));
    }
    template <typename F> void Publish(const char* name, void (F::*method)(TObject*, char&)) {
        F* self = static_cast<F*>(this);
        handlers_.emplace_back(
            name, TKeyPressEvent([self, method](TObject* s, char& k) { (self->*method)(s, k); }));
    }
    template <typename F> void Publish(const char* name, void (F::*method)(TObject*, bool&)) {
        F* self = static_cast<F*>(this);
        handlers_.emplace_back(
            name, TCloseQueryEvent([self, method](TObject* s, bool& c) { (self->*method)(s, c); }));
    }

    // Reads the description built into the program for ClassName() and applies it.
    void ReadDescription();

    TControlKind Kind() const override {
        return TControlKind::Panel;
    } // unused: forms have a form peer
    void BeforeDestruction() override;

private:
    struct TMember {
        std::string Name;
        std::function<bool(TComponent*)> Bind;
        bool Bound = false;
    };

    std::vector<TMember> members_;
    std::vector<std::pair<std::string, THandler>> handlers_;
    TPosition position_ = TPosition::poDesigned;
    TFormBorderStyle borderStyle_ = TFormBorderStyle::bsSizeable;
    TBorderIcons borderIcons_;
    int pixelsPerInch_ = 96;
    int textHeight_ = 13;
    std::string imeName_;
    TImeMode imeMode_ = TImeMode::imDontCare;
    bool showing_ = false;
    bool destroyed_ = false;
    IFormPeer* formPeer_ = nullptr;
};
