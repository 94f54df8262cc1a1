// The native side of each component: the small interfaces a backend implements. The portable
// components keep every property and push each change to their peer; the peer calls back the
// component's entry points (TControl::Click, TEdit::KeyPress, TEdit::TextChanged, TForm::Close,
// TTimer::Fire), which run the handlers under Application's guard. All texts are code page 950.
#pragma once

#include "platform/forms/Graphics.h"

#include <functional>
#include <string>

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum class TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter };

struct TBorderIcons {
    bool SystemMenu = true;
    bool Minimize = true;
    bool Maximize = true;
    bool operator==(const TBorderIcons&) const = default;
};

// What a control is natively; chosen by the component's class.
enum class TControlKind { Label, Panel, StaticText, Edit };

class IControlPeer {
public:
    virtual ~IControlPeer() = default;

    // Relative to the parent's client area. For a form: the window's position on the screen and
    // the size of its client area (the frame is the backend's business).
    virtual void SetBounds(const TRect& bounds) = 0;
    // A caption, an edit's text, a form's title bar.
    virtual void SetText(const std::string& cp950) = 0;
    virtual void SetColor(TColor color) = 0;
    virtual void SetFont(const TFont& font) = 0;
    virtual void SetVisible(bool visible) = 0;

    // Only some kinds have these; the others ignore them.
    virtual void SetAlignment(TAlignment) {}
    virtual void SetBevel(TBevelCut /*outer*/, TBevelCut /*inner*/, int /*width*/) {}
    virtual void SetMaxLength(int /*bytes*/) {
    } // an edit: at most this many code page 950 bytes; 0: no limit
    virtual void SetTabStop(bool) {}
    virtual void SetTabOrder(int) {} // position among the siblings, from 0
};

class IFormPeer : public IControlPeer {
public:
    virtual void SetBorder(TFormBorderStyle style, TBorderIcons icons) = 0;
    // Takes effect when the form is shown.
    virtual void SetPosition(TPosition position) = 0;
    // The client area as drawn now, in logical pixels.
    virtual TPixelImage Grab() = 0;
};

class ITimerPeer {
public:
    virtual ~ITimerPeer() = default;
    // Calls TTimer::Fire every interval, the first one full interval from now, until Stop.
    virtual void Start(int intervalMs) = 0;
    virtual void Stop() = 0;
};

class IApplicationPeer {
public:
    virtual ~IApplicationPeer() = default;
    // The name the desktop shows for the program (task bar); not the windows' captions.
    virtual void SetTitle(const std::string& cp950) = 0;
    // The message loop, until Quit.
    virtual void Run() = 0;
    virtual void Quit() = 0;
    // Handles the pending messages, waiting at most waitMs for the first.
    virtual void ProcessMessages(int waitMs) = 0;
    // A modal box with an error sign.
    virtual void ShowError(const std::string& title, const std::string& message) = 0;
    // Runs an event handler for Application's guard. A backend may report faults that the
    // system raises inside it (in foreign code, say) by throwing Exception, or pass them over.
    virtual void RunHandler(const std::function<void()>& handler) { handler(); }
};
