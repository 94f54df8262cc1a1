// The EDIT window of an edit box and the subclass that feeds TEdit and keeps the byte limit.
#include "platform/forms/win32/EditPeer.h"

#include "platform/forms/InputEventTime.h"
#include "platform/forms/StaticText.h"
#include "platform/forms/win32/Accessible.h"
#include "platform/forms/win32/EditByteLimit.h"
#include "platform/forms/win32/MessageTime.h"
#include "platform/sysutils/Cp950Wide.h"

#include <commctrl.h>
#include <oleacc.h>

namespace {

constexpr UINT_PTR kSubclassId = 1;

// The first line of the clipboard's text: a one-line box takes no line breaks.
std::wstring ClipboardLine(HWND owner) {
    std::wstring text;
    if (!::OpenClipboard(owner))
        return text;
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        if (auto* chars = static_cast<const wchar_t*>(::GlobalLock(data))) {
            text = chars;
            ::GlobalUnlock(data);
        }
    }
    ::CloseClipboard();
    return text.substr(0, text.find_first_of(L"\r\n"));
}

} // namespace

TWin32EditPeer::TWin32EditPeer(TEdit& edit, TWin32Container& parent)
    : TWin32ControlPeer(edit, parent), edit_(edit) {
    HWND window = ::CreateWindowExW(
        WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_CLIPSIBLINGS | ES_LEFT | ES_AUTOHSCROLL, 0, 0,
        0, 0, parent.ContainerHandle(), nullptr, ModuleInstance(), nullptr);
    if (!window)
        throw Exception("cannot create an edit window");
    ::SetWindowSubclass(window, &SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
    Attach(window);
}

TWin32EditPeer::~TWin32EditPeer() {
    ::RemoveWindowSubclass(Handle(), &SubclassProc, kSubclassId);
}

void TWin32EditPeer::SetMaxLength(int bytes) {
    maxBytes_ = bytes > 0 ? static_cast<std::size_t>(bytes) : 0;
    // The control counts UTF-16 units, never more than bytes: a second fence behind our own.
    ::SendMessageW(Handle(), EM_LIMITTEXT, maxBytes_, 0);
}

void TWin32EditPeer::SetTabStop(bool tabStop) {
    LONG_PTR style = ::GetWindowLongPtrW(Handle(), GWL_STYLE);
    style = tabStop ? style | WS_TABSTOP : style & ~static_cast<LONG_PTR>(WS_TABSTOP);
    ::SetWindowLongPtrW(Handle(), GWL_STYLE, style);
}

void TWin32EditPeer::ShowText() {
    // The box lays its text out in its font: in the one it is to show, not the system's first.
    if (!Text().empty())
        ApplyFont();
    settingText_ = true;
    ::SetWindowTextW(Handle(), Text().c_str());
    settingText_ = false;
    lastGood_ = Text();
}

std::wstring TWin32EditPeer::CurrentText() const {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(Handle())) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(Handle(), text.data(), static_cast<int>(text.size()))));
    return text;
}

void TWin32EditPeer::Command(WORD code) {
    if (code == EN_CHANGE && !settingText_ && !composing_)
        CheckText();
}

void TWin32EditPeer::CheckText() {
    std::wstring text = CurrentText();
    if (text == lastGood_)
        return;
    auto cp950 = WideToCp950(text);
    if (cp950 && FitsByteLimit(text, maxBytes_) && edit_.Fits(*cp950)) {
        lastGood_ = text;
        edit_.TextChanged(*cp950);
        return;
    }
    // Only an input method's result or an undo gets here: typing and pasting were fitted before.
    settingText_ = true;
    ::SetWindowTextW(Handle(), lastGood_.c_str());
    ::SendMessageW(Handle(), EM_SETSEL, lastGood_.size(), static_cast<LPARAM>(lastGood_.size()));
    settingText_ = false;
    ::MessageBeep(MB_OK);
}

void TWin32EditPeer::Insert(std::wstring_view typed) {
    DWORD start = 0;
    DWORD end = 0;
    ::SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&end));
    std::wstring fitting = FitToByteLimit(CurrentText(), start, end, typed, maxBytes_);
    if (fitting.empty()) {
        if (!typed.empty())
            ::MessageBeep(MB_OK);
        return;
    }
    ::SendMessageW(Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(fitting.c_str()));
}

LRESULT TWin32EditPeer::OnChar(WPARAM wParam, LPARAM lParam) {
    auto c = static_cast<wchar_t>(wParam);
    if (c < 0x80) {
        // One byte in code page 950: the form sees it first and may change or swallow it.
        char key = static_cast<char>(c);
        {
            TInputEventScope press(MessageTimeMs());
            edit_.KeyPress(key);
        }
        if (key == 0 || static_cast<unsigned char>(key) >= 0x80)
            return 0;
        c = static_cast<wchar_t>(key);
    }
    if (c < 0x20 || c == 0x7F) // Enter, Backspace and the Ctrl shortcuts are the control's own
        return ::DefSubclassProc(Handle(), WM_CHAR, c, lParam);
    Insert(std::wstring_view(&c, 1));
    return 0;
}

LONG TWin32EditPeer::AccessibleRole() const {
    return ROLE_SYSTEM_TEXT;
}

std::wstring TWin32EditPeer::AccessibleName() const {
    // The static texts that the form's description gives a FocusControl live beside the box,
    // owned by the same form.
    const TComponent* owner = edit_.Owner();
    for (int i = 0; owner && i < owner->ComponentCount(); ++i) {
        auto* label = dynamic_cast<const TStaticText*>(owner->Components(i));
        if (label && label->FocusControl() == &edit_)
            return AccessibleNameOf(Wide(label->Caption()));
    }
    return {};
}

bool TWin32EditPeer::AccessibleValue(std::wstring& value) const {
    value = CurrentText();
    return true;
}

LRESULT CALLBACK TWin32EditPeer::SubclassProc(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<TWin32EditPeer*>(data);
    switch (message) {
    case WM_GETDLGCODE:
        // Enter belongs to the box even where a dialog manager runs the keyboard.
        return ::DefSubclassProc(window, message, wParam, lParam) | DLGC_WANTALLKEYS;
    case WM_CHAR:
        return self->OnChar(wParam, lParam);
    case WM_PASTE:
        if (::GetWindowLongPtrW(window, GWL_STYLE) & ES_READONLY)
            break;
        self->Insert(ClipboardLine(window));
        return 0;
    case WM_IME_STARTCOMPOSITION:
        self->composing_ = true;
        break;
    case WM_IME_ENDCOMPOSITION: {
        LRESULT result = ::DefSubclassProc(window, message, wParam, lParam);
        self->composing_ = false;
        self->CheckText();
        return result;
    }
    case WM_GETFONT:
        self->ApplyFont(); // the font it is to show, though not shown yet
        break;
    case WM_GETOBJECT:
        if (LRESULT answer = AnswerGetObject(window, wParam, lParam))
            return answer;
        break;
    case WM_NCDESTROY:
        ::RemoveWindowSubclass(window, &SubclassProc, kSubclassId);
        break;
    default:
        break;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}
