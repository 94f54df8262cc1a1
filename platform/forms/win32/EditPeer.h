// An edit box: an EDIT window, subclassed so that typed characters go through TEdit::KeyPress
// first (Enter included), and so that its limit counts code page 950 bytes.
#pragma once

#include "platform/forms/Edit.h"
#include "platform/forms/win32/ControlPeer.h"

class TWin32EditPeer : public TWin32ControlPeer {
public:
    TWin32EditPeer(TEdit& edit, TWin32Container& parent);
    ~TWin32EditPeer() override;

    void SetMaxLength(int bytes) override;
    void SetTabStop(bool tabStop) override;
    void Command(WORD code) override;

    // A text field named by the static text that labels it (its FocusControl), valued by its
    // text.
    LONG AccessibleRole() const override;
    std::wstring AccessibleName() const override;
    bool AccessibleValue(std::wstring& value) const override;

protected:
    void ShowText() override;

private:
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR id, DWORD_PTR self);
    LRESULT OnChar(WPARAM wParam, LPARAM lParam);
    void Insert(std::wstring_view typed);
    std::wstring CurrentText() const;
    // Puts the last text that fitted back, after an edit that went past the limit.
    void CheckText();

    TEdit& edit_;
    std::size_t maxBytes_ = 0;
    std::wstring lastGood_;
    bool settingText_ = false;
    bool composing_ = false;
};
