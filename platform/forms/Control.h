// TControl, a visible component with bounds, caption, colour and font inside a parent, and
// TWinControl, a control that holds others, arranges the aligned ones and has a tab order.
#pragma once

#include "platform/forms/Component.h"
#include "platform/forms/Graphics.h"
#include "platform/forms/Peers.h"

#include <memory>
#include <string>
#include <vector>

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

struct TAnchors {
    bool Left = true;
    bool Top = true;
    bool Right = false;
    bool Bottom = false;
    bool operator==(const TAnchors&) const = default;
};

class TWinControl;

class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    const char* ClassName() const override { return "TControl"; }

    TWinControl* Parent() const { return parent_; }
    // Creates the native peer once the parent has one; while loading, once loaded.
    void SetParent(TWinControl* parent);

    int Left() const { return bounds_.Left; }
    int Top() const { return bounds_.Top; }
    int Width() const { return bounds_.Width; }
    int Height() const { return bounds_.Height; }
    const TRect& BoundsRect() const { return bounds_; }
    void SetBounds(int left, int top, int width, int height);

    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);
    const TAnchors& Anchors() const { return anchors_; }
    void SetAnchors(TAnchors anchors) { anchors_ = anchors; }

    const std::string& Caption() const { return text_; }
    void SetCaption(const std::string& cp950);

    // The colour drawn: the parent's while ParentColor is true. Setting a colour clears
    // ParentColor.
    TColor Color() const;
    void SetColor(TColor color);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool value);

    // Likewise the font follows the parent's while ParentFont is true.
    const TFont& Font() const;
    void SetFont(const TFont& font);
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool value);

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);

    TNotifyEvent OnClick;

    // Called by the peer for a click (mouse released over the control); runs OnClick.
    void Click();

    IControlPeer* Peer() const { return peer_.get(); }
    // Creates the peer a loading control waited for.
    void Loaded() override;

    bool SetProperty(std::string_view name, const TPropertyValue& value) override;
    bool SetEvent(std::string_view name, const THandler& handler) override;

protected:
    virtual TControlKind Kind() const = 0;
    // Sends every property to a newly created peer.
    virtual void InitPeer(IControlPeer& peer);
    // The parent's colour or font changed.
    void ParentChanged();
    // This control's size, or the colour or font it shows, changed: containers pass it on.
    virtual void Resized() {}
    virtual void AppearanceChanged() {}
    void SetPeer(std::unique_ptr<IControlPeer> peer);
    const std::string& Text() const { return text_; }
    void StoreText(const std::string& cp950) { text_ = cp950; }

    bool parentColor_ = true;
    bool parentFont_ = true;

private:
    friend class TWinControl;
    // The native peer, once the parent has one (and the application runs); none twice.
    void CreatePeer();
    void SetFontProperty(std::string_view name, const TPropertyValue& value);

    TWinControl* parent_ = nullptr;
    TRect bounds_;
    TAlign align_ = TAlign::alNone;
    TAnchors anchors_;
    std::string text_;
    TColor color_ = clBtnFace;
    TFont font_;
    bool visible_ = true;
    std::unique_ptr<IControlPeer> peer_;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    const char* ClassName() const override { return "TWinControl"; }

    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int index) const { return controls_.at(index); }

    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int order);
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool value);

    // The area the children live in, in the control's own coordinates.
    virtual TRect ClientRect() const { return {0, 0, Width(), Height()}; }
    // Places the aligned children: top ones first, then bottom, left, right, and the client one
    // in what remains; each group in the order of its current position. Not while loading.
    void AlignControls();

    bool SetProperty(std::string_view name, const TPropertyValue& value) override;

protected:
    void InitPeer(IControlPeer& peer) override;
    bool tabStop_ = false;

private:
    friend class TControl;
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    void Resized() override { AlignControls(); }
    void AppearanceChanged() override;

    std::vector<TControl*> controls_;
    int tabOrder_ = -1;
};
