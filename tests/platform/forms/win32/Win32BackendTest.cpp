// The Win32 backend in process under wine on a private X display: real windows made through the
// form layer and driven with the messages the system sends; the input method source through its
// seam, since wine has no input methods to switch.
#include "platform/forms/Application.h"
#include "platform/forms/Edit.h"
#include "platform/forms/Form.h"
#include "platform/forms/InputEventTime.h"
#include "platform/forms/Label.h"
#include "platform/forms/Panel.h"
#include "platform/forms/StaticText.h"
#include "platform/forms/Timer.h"
#include "platform/forms/win32/EditByteLimit.h"
#include "platform/forms/win32/EditPeer.h"
#include "platform/forms/win32/FormPeer.h"
#include "platform/forms/win32/ImeSource.h"
#include "platform/forms/win32/MessageTime.h"
#include "platform/forms/win32/PanelPeer.h"
#include "platform/forms/win32/TimerPeer.h"
#include "platform/sysutils/Cp950.h"

#include "platform/Windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Tests the Win32 backend at three levels: FitToByteLimit as a plain function over a table,
// TWin32ImeSource over the scripted FakeLayouts, and real windows made through a TForm and its
// controls. Win32Environment initialises Application before the first test and finalises it after
// the last, so the tests share one backend and must leave it as they found it. WindowTest builds a
// new form for each test; the bodies send messages straight to the peers' windows and compare what
// the form layer and the window then say. The form layer's text is code page 950, so Big5 converts
// the UTF-8 literals first.
std::string Big5(const std::string& utf8) {
    return Utf8ToCp950(utf8).value();
}

// ---- the byte limit, on its own

struct LimitCase {
    const wchar_t* text;
    // The selected range is replaced by what is typed, so its bytes do not count against the
    // limit. In "123" with 1 to 2 selected, "13" stays and takes two of three bytes, which leaves
    // room for the "4" of "45".
    std::size_t selStart, selEnd;
    const wchar_t* typed;
    // Counted in code page 950 bytes, not characters; 0 means no limit.
    std::size_t limit;
    const wchar_t* fitting;
};

class EditByteLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(EditByteLimitTest, KeepsTheLeadingPartThatFits) {
    const LimitCase& c = GetParam();
    EXPECT_EQ(FitToByteLimit(c.text, c.selStart, c.selEnd, c.typed, c.limit), c.fitting);
}

// In the first row with 一, "1" takes one byte and 一 the other two, so "2" is dropped. The first
// character that does not fit, or has no code page 950 form, ends the result: the Thai letter also
// loses the "1" after it. A selection from 5 to 9 in a one-character text counts as an empty one
// at its end, so both bytes of "23" fit.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditByteLimitTest,
    ::testing::Values(LimitCase{L"", 0, 0, L"1234", 3, L"123"},
                      LimitCase{L"12", 2, 2, L"3", 3, L"3"}, LimitCase{L"123", 3, 3, L"4", 3, L""},
                      LimitCase{L"123", 0, 3, L"98", 3, L"98"}, // the selection goes
                      LimitCase{L"123", 1, 2, L"45", 3, L"4"},
                      LimitCase{L"1", 1, 1,
                                L"\x4E00"
                                L"2",
                                3, L"\x4E00"},                   // 一: two bytes
                      LimitCase{L"12", 2, 2, L"\x4E00", 3, L""}, // one byte left
                      LimitCase{L"", 0, 0,
                                L"\x0E01"
                                L"1",
                                3, L""},                             // Thai: not in Big5
                      LimitCase{L"", 0, 0, L"\xD83D\xDE00", 3, L""}, // beyond the BMP
                      LimitCase{L"", 0, 0, L"12345", 0, L"12345"},   // no limit
                      LimitCase{L"1", 5, 9, L"23", 3, L"23"}));      // a selection past the end

// ---- the input method source, through its seam

HKL Layout(std::uintptr_t n) {
    // Makes a handle from a plain number. The fake only compares such handles and never passes
    // them to the system.
    return reinterpret_cast<HKL>(n);
}

// Answers from entries and dbcs, which a test may change at any time, and records the calls to
// Activate and SetMode instead of carrying them out.
struct FakeLayouts : IKeyboardLayouts {
    struct Entry {
        HKL layout;
        bool ime;
        std::wstring name;
    };
    std::vector<Entry> entries;
    bool dbcs = true;
    std::vector<HKL> activated;
    std::vector<std::pair<HWND, TImeMode>> modes;

    std::vector<HKL> Layouts() override {
        std::vector<HKL> out;
        for (const auto& e : entries)
            out.push_back(e.layout);
        return out;
    }
    const Entry& Find(HKL layout) const {
        for (const auto& e : entries)
            if (e.layout == layout)
                return e;
        // A handle that did not come from Layouts() fails the test here instead of getting a
        // made-up answer.
        throw std::logic_error("unknown layout");
    }
    bool IsIme(HKL layout) override { return Find(layout).ime; }
    std::wstring Description(HKL layout) override { return Find(layout).name; }
    bool DoubleByteSystem() override { return dbcs; }
    void Activate(HKL layout) override { activated.push_back(layout); }
    void SetMode(HWND window, TImeMode mode) override { modes.emplace_back(window, mode); }
};

struct ImeSourceTest : ::testing::Test {
    // Owned by source, whose unique_ptr deletes it; this pointer is kept only to script the fake
    // and read its records. It must stay declared above source, which is initialised from it.
    FakeLayouts* fake = new FakeLayouts;
    TWin32ImeSource source{std::unique_ptr<IKeyboardLayouts>(fake)};
    // Only compared with what SetMode recorded, so it need not be a real window.
    HWND window = reinterpret_cast<HWND>(0x1234);

    void SetUp() override {
        // Each entry is there for one rule: a layout that is no input method, two usable names, a
        // name without a code page 950 form, an empty name, and a repeat. Three of the six are
        // therefore listed.
        fake->entries = {
            {Layout(0x04040404), false, L"Chinese (Traditional) - US"},
            {Layout(0xE0080404), true, L"\x81EA\x7136\x8F38\x5165\x6CD5 8.0"}, // 自然輸入法 8.0
            {Layout(0xE0010404), true, L"\x6CE8\x97F3"},                       // 注音
            {Layout(0xE0020404), true, L"\x0E20\x0E32\x0E29\x0E32"},           // no Big5 form
            {Layout(0xE0030404), true, L""},
            {Layout(0xE0040404), true, L"\x6CE8\x97F3"}, // 注音 again
        };
    }
};

TEST_F(ImeSourceTest, ListsTheInputMethodsThatHaveACodePage950Name) {
    // Sorting and duplicates are the portable Screen's business.
    EXPECT_EQ(source.InstalledImes(),
              (std::vector<std::string>{Big5("自然輸入法 8.0"), Big5("注音"), Big5("注音")}));
}

TEST_F(ImeSourceTest, ActivatesTheNamedInputMethodAndOpensItForTheWindow) {
    source.ActivateFor(Big5("自然輸入法 8.0"), TImeMode::imOpen, window);
    EXPECT_EQ(fake->activated, std::vector<HKL>{Layout(0xE0080404)});
    ASSERT_EQ(fake->modes.size(), 1u);
    EXPECT_EQ(fake->modes[0].first, window);
    EXPECT_EQ(fake->modes[0].second, TImeMode::imOpen);
}

TEST_F(ImeSourceTest, AnUnknownNameActivatesNoLayout) {
    source.ActivateFor(Big5("倉頡"), TImeMode::imOpen, window);
    EXPECT_TRUE(fake->activated.empty());
}

TEST_F(ImeSourceTest, ALayoutThatIsNoInputMethodIsNeverActivated) {
    // The name matches the first entry exactly, so only the check for an input method can keep it
    // from being activated.
    source.ActivateFor("Chinese (Traditional) - US", TImeMode::imOpen, window);
    EXPECT_TRUE(fake->activated.empty());
}

TEST_F(ImeSourceTest, DoesNothingOnASystemWithoutDoubleByteCharacters) {
    // The call below is the one that activates a layout in the earlier test, so the flag alone
    // makes the difference.
    fake->dbcs = false;
    source.ActivateFor(Big5("自然輸入法 8.0"), TImeMode::imOpen, window);
    EXPECT_TRUE(fake->activated.empty());
    EXPECT_TRUE(fake->modes.empty());
}

TEST(SystemImeSourceTest, NamingAnInputMethodThatIsNotInstalledLeavesTheKeyboardAlone) {
    TWin32ImeSource source(SystemKeyboardLayouts());
    std::vector<std::string> names = source.InstalledImes();
    const std::string absent = Big5("沒有這個輸入法");
    // This test asks the real system, whose list is unknown, so it first makes sure that the name
    // is really absent.
    ASSERT_EQ(std::count(names.begin(), names.end(), absent), 0);
    HKL before = ::GetKeyboardLayout(0);
    source.ActivateFor(absent, TImeMode::imDontCare, nullptr);
    EXPECT_EQ(::GetKeyboardLayout(0), before);
}

// ---- real windows

class Win32Environment : public ::testing::Environment {
public:
    void SetUp() override { Application.Initialize(); }
    // While the backend's own static objects still exist.
    void TearDown() override { Application.Finalize(); }
};
// The call runs during static initialisation, before main, and the variable exists only to have it
// made. gtest takes ownership of the environment and deletes it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new Win32Environment);

HWND FormWindow(TForm& form) {
    // The cast to a reference throws if the peer is of another backend, so a wrong peer fails the
    // test at this point.
    return dynamic_cast<TWin32FormPeer&>(*form.Peer()).Handle();
}
HWND ControlWindow(TControl& control) {
    return dynamic_cast<TWin32ControlPeer&>(*control.Peer()).Handle();
}

std::wstring WindowText(HWND window) {
    // Holds 63 characters and the terminator; a longer text would be cut, so compare only short
    // ones.
    wchar_t text[64] = {};
    ::GetWindowTextW(window, text, 64);
    return text;
}

struct WindowTest : ::testing::Test {
    TForm* form = nullptr;

    void SetUp() override {
        form = new TForm(nullptr);
        // The three flags come out as system menu, minimise box and maximise box, as the first
        // test below checks on the window's style.
        form->SetBorder(TFormBorderStyle::bsSingle, {true, true, false});
        form->SetPosition(TPosition::poScreenCenter);
        form->SetClientSize(792, 550);
        form->SetColor(16767706);
    }
    // No test frees a control itself: each is made with the form as its owner.
    void TearDown() override { form->Free(); }

    TEdit* Edit() {
        auto* edit = new TEdit(form);
        edit->SetParent(form);
        edit->SetBounds(112, 350, 45, 27);
        // Three bytes, not three characters: one Chinese character and one digit fill the box.
        edit->SetMaxLength(3);
        return edit;
    }
    void Type(TEdit* edit, std::wstring_view keys) {
        // SendMessage returns only after the window has handled the character, so a test can check
        // the text at once. The 1 is the repeat count.
        for (wchar_t c : keys)
            ::SendMessageW(ControlWindow(*edit), WM_CHAR, c, 1);
    }
};

TEST_F(WindowTest, FixedSingleBorderWithSystemMenuAndMinimiseOnlyAroundTheClientArea) {
    form->Show();
    HWND window = FormWindow(*form);
    RECT client;
    ::GetClientRect(window, &client);
    // A client rectangle starts at 0, 0, so right and bottom are its width and height.
    EXPECT_EQ(client.right, 792);
    EXPECT_EQ(client.bottom, 550);
    auto style = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE));
    DWORD wanted = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    // WS_CAPTION is made of two style bits, so the test compares with the whole mask; a check for
    // non-zero would pass with only one of them set.
    EXPECT_EQ(style & wanted, wanted);
    EXPECT_EQ(style & (WS_MAXIMIZEBOX | WS_THICKFRAME | WS_POPUP), 0u);
    EXPECT_EQ(WindowText(window), L"");

    RECT frame;
    ::GetWindowRect(window, &frame);
    RECT work;
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Halving odd sums can move the centre by a pixel, hence the tolerance of 1.
    EXPECT_NEAR((frame.left + frame.right) / 2, (work.left + work.right) / 2, 1);
    EXPECT_NEAR((frame.top + frame.bottom) / 2, (work.top + work.bottom) / 2, 1);
}

TEST_F(WindowTest, CaptionIsCodePage950TextShownInUtf16) {
    form->SetCaption(Big5("數字"));
    EXPECT_EQ(WindowText(FormWindow(*form)), L"\x6578\x5B57");
}

TEST_F(WindowTest, EditBoxHoldsThreeBytesOfCodePage950Text) {
    TEdit* edit = Edit();
    Type(edit, L"1234");
    EXPECT_EQ(edit->Text(), "123");
    EXPECT_EQ(WindowText(ControlWindow(*edit)), L"123");

    edit->SetText("");
    // The literal is split because a hex escape takes every hex digit that follows; written as
    // one, the digits 1 and 2 would become part of the character's code.
    Type(edit, L"\x4E00"
               L"12"); // 一, then 1: three bytes; 2 does not fit
    EXPECT_EQ(edit->Text(), Big5("一1"));

    edit->SetText("");
    Type(edit, L"\x0E01"
               L"7"); // a Thai letter has no code page 950 form
    EXPECT_EQ(edit->Text(), "7");
}

TEST_F(WindowTest, PastingTakesTheFirstLineAsFarAsItFits) {
    TEdit* edit = Edit();
    HWND box = ControlWindow(*edit);
    // EmptyClipboard makes the window that opened the clipboard its owner, so the order of open,
    // empty, set and close matters.
    ASSERT_TRUE(::OpenClipboard(box));
    ::EmptyClipboard();
    const wchar_t text[] = L"98765\r\n4";
    // Clipboard data has to be in moveable memory, and sizeof counts the terminator that
    // CF_UNICODETEXT needs. Once SetClipboardData succeeds the system owns the block, so it is not
    // freed here.
    HGLOBAL data = ::GlobalAlloc(GMEM_MOVEABLE, sizeof text);
    std::memcpy(::GlobalLock(data), text, sizeof text);
    ::GlobalUnlock(data);
    ::SetClipboardData(CF_UNICODETEXT, data);
    ::CloseClipboard();

    ::SendMessageW(box, WM_PASTE, 0, 0);
    // The line break ends what is taken, leaving "98765", and the three-byte limit cuts that to
    // "987".
    EXPECT_EQ(edit->Text(), "987");
}

TEST_F(WindowTest, TypedCharactersGoThroughKeyPressFirstEnterIncluded) {
    TEdit* edit = Edit();
    std::vector<char> seen;
    // The key comes by reference, and what the handler leaves in it is what the edit box gets; 0
    // drops the character.
    edit->OnKeyPress = [&seen](TObject*, char& key) {
        seen.push_back(key);
        if (key == 'x')
            key = 0; // swallowed
        if (key == 'a')
            key = 'b'; // changed
    };
    // Of the four keys, 1 goes in, x is dropped, Enter is seen as 13 but adds no text, and a goes
    // in as b, which gives "1b".
    Type(edit, L"1x\ra");
    EXPECT_EQ(seen, (std::vector<char>{'1', 'x', 13, 'a'}));
    EXPECT_EQ(edit->Text(), "1b");
    LRESULT code = ::SendMessageW(ControlWindow(*edit), WM_GETDLGCODE, VK_RETURN, 0);
    // With this flag a window tells dialog-style key handling to leave all keys to it, Enter
    // included.
    EXPECT_TRUE(code & DLGC_WANTALLKEYS);
}

// SetWindowText leaves an edit control's caret at the start, nothing selected: the place the
// Qt backend copies.
TEST_F(WindowTest, TextSetByTheProgramLeavesTheCaretAtTheStart) {
    TEdit* edit = Edit();
    edit->OnKeyPress = [edit](TObject*, char& key) {
        if (key == 13)
            edit->SetText("100");
    };
    Type(edit, L"999");
    DWORD start = 0, end = 0;
    ::SendMessageW(ControlWindow(*edit), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&end));
    // The caret has to be away from the start first, or the zeros expected below would prove
    // nothing.
    ASSERT_EQ(start, 3u);
    Type(edit, L"\r");
    EXPECT_EQ(WindowText(ControlWindow(*edit)), L"100");
    ::SendMessageW(ControlWindow(*edit), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 0u);
}

LOGFONTW EditFont(TEdit* edit, const std::string& name, int charset) {
    TFont font;
    font.Name = name;
    // A negative height asks for the height of the characters; a positive one would ask for that
    // of the cell, leading included.
    font.Height = -19;
    font.Bold = true;
    font.Charset = charset;
    edit->SetParentFont(false);
    edit->SetFont(font);
    // Asks the window which font it uses. The handle still belongs to the backend and must not be
    // deleted here. GetObject gives back the values the font was created with, not those of the
    // face that the system picks for it, so a requested name can be checked even where it is not
    // installed.
    auto handle = reinterpret_cast<HFONT>(::SendMessageW(ControlWindow(*edit), WM_GETFONT, 0, 0));
    LOGFONTW logical{};
    ::GetObjectW(handle, sizeof logical, &logical);
    return logical;
}

int CALLBACK TakeFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM face) {
    *reinterpret_cast<std::wstring*>(face) = font->lfFaceName;
    // Zero stops the enumeration, so the first face offered is the one kept.
    return 0;
}

// The name of some face the system has, in ASCII.
std::string AnInstalledFace() {
    LOGFONTW any{};
    // With the face name left empty the enumeration covers all families, here those that offer
    // this charset.
    any.lfCharSet = ANSI_CHARSET;
    std::wstring face;
    HDC screen = ::GetDC(nullptr);
    ::EnumFontFamiliesExW(screen, &any, &TakeFace, reinterpret_cast<LPARAM>(&face), 0);
    ::ReleaseDC(nullptr, screen);
    // Narrows character by character, which is right only for an ASCII name.
    return std::string(face.begin(), face.end());
}

TEST_F(WindowTest, FontsAreChosenByFaceNameHeightWeightAndCharset) {
    TEdit* edit = Edit();
    std::string installed = AnInstalledFace();
    ASSERT_FALSE(installed.empty());
    LOGFONTW logical = EditFont(edit, installed, DEFAULT_CHARSET);
    EXPECT_EQ(std::wstring(logical.lfFaceName), std::wstring(installed.begin(), installed.end()));
    EXPECT_EQ(logical.lfHeight, -19); // the test program runs at 96 DPI
    EXPECT_EQ(logical.lfWeight, FW_BOLD);
    EXPECT_EQ(logical.lfCharSet, DEFAULT_CHARSET);

    logical = EditFont(edit, Big5("新細明體"), DEFAULT_CHARSET);
    EXPECT_STREQ(logical.lfFaceName, L"\x65B0\x7D30\x660E\x9AD4");
    EXPECT_EQ(logical.lfHeight, -19);
}

TEST_F(WindowTest, AFaceThatIsNotInstalledAsksForBig5SoChineseStaysLegible) {
    TEdit* edit = Edit();
    // The installed face in the test above kept DEFAULT_CHARSET. Here the face is missing, so the
    // backend asks for the Big5 charset instead.
    EXPECT_EQ(EditFont(edit, "No Such Face 950", DEFAULT_CHARSET).lfCharSet, CHINESEBIG5_CHARSET);
    // A charset the form description names is kept.
    EXPECT_EQ(EditFont(edit, "No Such Face 950", ANSI_CHARSET).lfCharSet, ANSI_CHARSET);
}

HFONT WindowFont(HWND window) {
    return reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0));
}

TStaticText* StaticText(TForm* form, int left, const TFont& font) {
    auto* text = new TStaticText(form);
    text->SetParent(form);
    text->SetBounds(left, 352, 84, 23);
    // The caption is Chinese, so these controls need a font that can show it.
    text->SetCaption(Big5("起始數："));
    text->SetParentFont(false);
    text->SetFont(font);
    return text;
}

TEST_F(WindowTest, ControlsThatAskForTheSameFontShareOne) {
    TFont font;
    font.Name = Big5("新細明體");
    font.Height = -19;
    font.Bold = true;
    TStaticText* first = StaticText(form, 28, font);
    TStaticText* second = StaticText(form, 644, font);
    font.Height = -20;
    TStaticText* third = StaticText(form, 300, font);
    // The windows of a hidden form take their fonts only when it is shown, so the handles are read
    // after this.
    form->Show();
    HFONT shared = WindowFont(ControlWindow(*first));
    // A null answer to WM_GETFONT means the system font. Without this check, two windows that had
    // never been given a font would seem to share one.
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(WindowFont(ControlWindow(*second)), shared);
    EXPECT_NE(WindowFont(ControlWindow(*third)), shared);
}

TEST_F(WindowTest, AHiddenFormsWindowsTakeTheirFontsWhenShownAndAtOnceAfter) {
    TFont font;
    font.Name = AnInstalledFace();
    font.Height = -19;
    TStaticText* text = StaticText(form, 28, font);
    // Set property by property, as the form description does: only the last is realised.
    font.Bold = true;
    text->SetFont(font);
    form->Show();
    LOGFONTW logical{};
    ::GetObjectW(WindowFont(ControlWindow(*text)), sizeof logical, &logical);
    EXPECT_EQ(logical.lfHeight, -19);
    EXPECT_EQ(logical.lfWeight, FW_BOLD);

    // The form is showing now, so the new height must reach the window without another Show.
    font.Height = -25;
    text->SetFont(font);
    ::GetObjectW(WindowFont(ControlWindow(*text)), sizeof logical, &logical);
    EXPECT_EQ(logical.lfHeight, -25);
}

RECT PlaceInParent(HWND window) {
    // GetWindowRect answers in screen coordinates. Mapping the rectangle as two points from the
    // screen to the parent gives numbers that can be compared with SetBounds.
    RECT r;
    ::GetWindowRect(window, &r);
    ::MapWindowPoints(nullptr, ::GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

TEST_F(WindowTest, AHiddenFormsWindowsArePlacedWhenShownAndAtOnceAfter) {
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 381, 264, 169);
    auto* inner = new TStaticText(form); // a window inside a panel
    inner->SetParent(panel);
    inner->SetBounds(10, 20, 30, 40);
    // Replaces the bounds set just above while the form is still hidden, and only these may reach
    // the window: 12 + 84 = 96 for the right edge and 22 + 23 = 45 for the bottom.
    inner->SetBounds(12, 22, 84, 23);
    form->Show();
    RECT r = PlaceInParent(ControlWindow(*panel));
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
              (std::vector<LONG>{0, 381, 264, 550}));
    r = PlaceInParent(ControlWindow(*inner));
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
              (std::vector<LONG>{12, 22, 96, 45}));

    inner->SetBounds(30, 40, 50, 60);
    r = PlaceInParent(ControlWindow(*inner));
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
              (std::vector<LONG>{30, 40, 80, 100}));
}

TEST_F(WindowTest, AWindowInsideAHiddenPanelIsPlacedWhenThePanelShows) {
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 381, 264, 169);
    auto* inner = new TStaticText(form);
    inner->SetParent(panel);
    inner->SetBounds(10, 20, 30, 40);
    form->Show();
    panel->SetVisible(false);
    // The form has been shown already, so the window stands at the old place; this move falls in
    // the time when only the panel is hidden and has to be made up for when the panel shows.
    inner->SetBounds(12, 22, 84, 23);
    panel->SetVisible(true);
    RECT r = PlaceInParent(ControlWindow(*inner));
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
              (std::vector<LONG>{12, 22, 96, 45}));
}

TEST_F(WindowTest, APanelClicksWhenTheButtonIsReleasedOverIt) {
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 381, 264, 169);
    int clicks = 0;
    panel->OnClick = [&clicks](TObject*) { ++clicks; };
    // Mouse positions in these messages count from the panel's own corner. The panel is 264 wide,
    // so x = 300 lies outside it although the message is sent to its window.
    HWND window = ControlWindow(*panel);
    ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 80));
    ::SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(101, 81));
    EXPECT_EQ(clicks, 1);
    ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 80));
    ::SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(300, 80)); // released beside it
    EXPECT_EQ(clicks, 1);
    ::SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(100, 80)); // no press before
    EXPECT_EQ(clicks, 1);
}

TEST_F(WindowTest, GrabShowsTheFormPanelAndLabelAsPainted) {
    auto* label = new TLabel(form);
    label->SetParent(form);
    label->SetBounds(0, 0, 792, 381);
    label->SetCaption("8");
    TFont big;
    big.Name = "Arial";
    big.Height = -341;
    big.Bold = true;
    label->SetFont(big);
    label->SetAlignment(TAlignment::taCenter);
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(264, 381, 264, 169);
    panel->SetColor(16755370);
    panel->SetBevel(TBevelCut::bvNone, TBevelCut::bvNone, 2);
    form->Show();

    TPixelImage image = form->GrabImage();
    ASSERT_EQ(image.Width, 792);
    ASSERT_EQ(image.Height, 550);
    // The image gives colours as red, green, blue, whereas SetColor takes blue in the high byte:
    // 16767706 is 0xFFDADA and reads back as 0xDADAFF.
    EXPECT_EQ(image.At(5, 5), 0xDADAFFu);     // the form's colour, under the label
    EXPECT_EQ(image.At(270, 390), 0xAAAAFFu); // the panel's
    EXPECT_EQ(image.At(780, 540), 0xDADAFFu); // nothing there but the form
    int black = 0;
    // Row 190 is halfway down the 381-pixel label, and 300 to 499 lies around its centre at 396,
    // where the digit's strokes must cross.
    for (int x = 300; x < 500; ++x)
        black += image.At(x, 190) == 0 ? 1 : 0;
    EXPECT_GT(black, 10) << "no digit drawn across the label's middle";
}

TEST_F(WindowTest, TheCloseButtonAsksTheForm) {
    int asked = 0;
    // The handler leaves the flag it is given as it is, so the close goes ahead.
    form->OnCloseQuery = [&asked](TObject*, bool&) { ++asked; };
    form->Show();
    ::SendMessageW(FormWindow(*form), WM_CLOSE, 0, 0);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(form->Showing());
    EXPECT_FALSE(::IsWindowVisible(FormWindow(*form)));
    EXPECT_TRUE(::IsWindow(FormWindow(*form))); // hidden: the form layer destroys it later
}

// What a message box of this thread says; read by a timer while the box runs its modal loop.
struct TBoxSeen {
    std::wstring title;
    std::vector<std::wstring> texts;
    int boxes = 0;
};
// Global because the timer callback has no parameter for a test's own data. A test clears it
// before it opens a box.
TBoxSeen boxSeen;

BOOL CALLBACK ReadStatic(HWND child, LPARAM) {
    wchar_t name[16] = {};
    ::GetClassNameW(child, name, 16);
    if (std::wstring_view(name) == L"Static") {
        std::wstring text = WindowText(child);
        // A box's icon can be a Static control too; one without text is left out, so that texts
        // holds just the message.
        if (!text.empty())
            boxSeen.texts.push_back(text);
    }
    return TRUE;
}

BOOL CALLBACK ReadAndCloseBox(HWND window, LPARAM) {
    wchar_t name[16] = {};
    ::GetClassNameW(window, name, 16);
    if (std::wstring_view(name) != L"#32770" || !::IsWindowVisible(window))
        return TRUE;
    // At most one box is counted per tick, since the FALSE below ends the enumeration at the first
    // one found.
    ++boxSeen.boxes;
    boxSeen.title = WindowText(window);
    ::EnumChildWindows(window, &ReadStatic, 0);
    ::PostMessageW(window, WM_COMMAND, IDOK, 0);
    return FALSE;
}

void CALLBACK LookForBox(HWND, UINT, UINT_PTR timer, DWORD) {
    ::EnumThreadWindows(::GetCurrentThreadId(), &ReadAndCloseBox, 0);
    // Until a box turns up the timer keeps running, so it does not matter if the first tick comes
    // too early.
    if (boxSeen.boxes)
        ::KillTimer(nullptr, timer);
}

TEST(ApplicationPeerTest, ShowExceptionIsAMessageBoxTitledWithTheApplicationsTitle) {
    boxSeen = {};
    Application.SetTitle(Big5("數數看"));
    // The timer has to be set before ShowException, which does not return until the box is closed;
    // its modal loop dispatches the ticks that close it.
    UINT_PTR timer = ::SetTimer(nullptr, 0, 100, &LookForBox);
    Application.ShowException(Exception(Big5("數字太大")));
    ::KillTimer(nullptr, timer);
    EXPECT_EQ(boxSeen.boxes, 1);
    EXPECT_EQ(boxSeen.title, L"\x6578\x6578\x770B");
    EXPECT_EQ(boxSeen.texts, std::vector<std::wstring>{L"\x6578\x5B57\x592A\x5927"});
}

// The application window's class, registered first by someone else, with windows that refuse
// to be created: Initialize fails for real.
LRESULT CALLBACK RefuseCreation(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Answering FALSE to WM_NCCREATE makes CreateWindowEx fail and return null.
    return message == WM_NCCREATE ? FALSE : ::DefWindowProcW(window, message, wParam, lParam);
}

TEST(ApplicationPeerTest, AnInitializeThatFailsIsShownInABoxTitledWithTheProgramsName) {
    // A window class cannot be unregistered while a window of it exists, so the backend's
    // application window has to go first.
    Application.Finalize();
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    ASSERT_TRUE(::UnregisterClassW(L"LintuvoApplication", instance));
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &RefuseCreation;
    wc.hInstance = instance;
    wc.lpszClassName = L"LintuvoApplication";
    ASSERT_TRUE(::RegisterClassExW(&wc));
    // Application is shared with the other tests, so its title is kept and put back at the end.
    // With the title empty, the box is expected to carry the program's name.
    std::string title = Application.Title();
    Application.SetTitle("");
    std::string message;
    try {
        Application.Initialize();
    } catch (const Exception& e) {
        message = e.Message();
    }
    EXPECT_FALSE(Application.Initialized());
    EXPECT_EQ(message, "cannot create the application window");

    boxSeen = {};
    UINT_PTR timer = ::SetTimer(nullptr, 0, 100, &LookForBox);
    // Application is not initialised at this point; showing an error has to work without its
    // window.
    Application.ShowException(Exception(message));
    ::KillTimer(nullptr, timer);
    // The backend back as it was, for the tests after this one.
    ::UnregisterClassW(L"LintuvoApplication", instance);
    // The refusing class is unregistered by now. If it were still there, the Initialize below
    // would fail as the first one did.
    Application.SetTitle(title);
    Application.Initialize();

    EXPECT_EQ(boxSeen.boxes, 1);
    EXPECT_EQ(boxSeen.title, L"Win32BackendTest");
    EXPECT_EQ(boxSeen.texts, std::vector<std::wstring>{L"cannot create the application window"});
}

TEST(TimerPeerTest, TicksArriveThroughTheMessageLoop) {
    TTimer timer(nullptr);
    int ticks = 0;
    timer.OnTimer = [&ticks](TObject*) { ++ticks; };
    timer.SetInterval(20);
    timer.SetEnabled(true);
    EXPECT_TRUE(Application.ProcessMessagesUntil([&] { return ticks >= 3; }, 5000ms));
    timer.SetEnabled(false);
    int stopped = ticks;
    // The condition is never met, so the loop runs for the full 200 ms, ten intervals of the
    // timer, in which a tick after the stop would be counted.
    Application.ProcessMessagesUntil([] { return false; }, 200ms);
    EXPECT_EQ(ticks, stopped);
}

// Gives the timer a peer of this backend and returns it, to see the grid it lays.
TWin32TimerPeer& OwnPeer(TTimer& timer) {
    auto owned = std::make_unique<TWin32TimerPeer>(timer);
    TWin32TimerPeer& peer = *owned;
    timer.SetPeer(std::move(owned));
    return peer;
}

// GetTickCount, which stamps messages, moves in whole milliseconds under wine and in steps of the
// system's clock tick (up to 15.6 ms) on Windows.
constexpr double kTickCountGrain = 20;

// The click's own moment, not its handler's: the click is posted as the system posts a hand's,
// the loop is held up, and the timer's grid still starts when the release was posted.
TEST_F(WindowTest, ATimerEnabledByAClickCountsFromTheClicksMessageTime) {
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 381, 264, 169);
    TTimer timer(nullptr);
    timer.SetEnabled(false);
    timer.SetInterval(1500);
    TWin32TimerPeer& peer = OwnPeer(timer);
    double enabledAt = 0;
    panel->OnClick = [&](TObject*) {
        enabledAt = TimerClockMs();
        timer.SetEnabled(true);
    };
    HWND window = ControlWindow(*panel);
    const double before = TimerClockMs();
    ::PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 80));
    ::PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(101, 81));
    const double posted = TimerClockMs();
    ::Sleep(100);
    ASSERT_TRUE(Application.ProcessMessagesUntil([&] { return timer.Running(); }, 10000ms));
    EXPECT_GE(enabledAt, posted + 90);
    EXPECT_GE(peer.Grid().StartTime(), before - kTickCountGrain);
    EXPECT_LE(peer.Grid().StartTime(), posted + kTickCountGrain);
    EXPECT_DOUBLE_EQ(peer.Grid().Deadline(), peer.Grid().StartTime() + 1500);
    EXPECT_FALSE(TInputEventScope::Current()) << "the click's handling is over";

    // A click while it runs changes nothing: the beat keeps the first click's phase.
    const double laid = peer.Grid().StartTime();
    ::PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 80));
    ::PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(101, 81));
    Application.ProcessMessagesUntil([] { return false; }, 100ms);
    EXPECT_EQ(peer.Grid().StartTime(), laid);
}

TEST(TimerPeerTest, TicksComeOnTheGridFromTheEnablingClickNeverEarly) {
    TTimer timer(nullptr);
    timer.SetEnabled(false);
    TWin32TimerPeer& peer = OwnPeer(timer);
    std::vector<double> ticks;
    timer.OnTimer = [&](TObject*) { ticks.push_back(TimerClockMs()); };
    timer.SetInterval(60);
    const double clicked = TimerClockMs() - 25;
    {
        TInputEventScope click(clicked);
        timer.SetEnabled(true);
    }
    EXPECT_DOUBLE_EQ(peer.Grid().StartTime(), clicked);
    ASSERT_TRUE(Application.ProcessMessagesUntil([&] { return ticks.size() >= 4; }, 20000ms));
    timer.SetEnabled(false);
    // A WM_TIMER a little early is taken as the tick, by at most half the shortest wait.
    for (std::size_t k = 0; k < ticks.size(); ++k)
        EXPECT_GE(ticks[k], clicked + 60.0 * static_cast<double>(k + 1) - USER_TIMER_MINIMUM / 2.0)
            << "tick " << k + 1;
}

TEST(TimerPeerTest, ALoopHeldUpForSeveralIntervalsGetsOneTickThenTheGrid) {
    TTimer timer(nullptr);
    timer.SetEnabled(false);
    TWin32TimerPeer& peer = OwnPeer(timer);
    std::vector<double> ticks;
    timer.OnTimer = [&](TObject*) { ticks.push_back(TimerClockMs()); };
    timer.SetInterval(200);
    timer.SetEnabled(true);
    const double start = peer.Grid().StartTime();
    // Held up past five grid points, to a quarter interval after the fifth.
    const double heldUp = start + 5 * 200 + 50 - TimerClockMs();
    ::Sleep(heldUp > 0 ? static_cast<DWORD>(heldUp) : 0);
    ASSERT_TRUE(Application.ProcessMessagesUntil([&] { return ticks.size() >= 2; }, 20000ms));
    timer.SetEnabled(false);
    EXPECT_GE(ticks[0], start + 5 * 200);
    EXPECT_GE(ticks[1], start + 6 * 200 - USER_TIMER_MINIMUM / 2.0) << "back on the grid";
    // The next deadline is a point of the same grid, after the last tick.
    const double points = (peer.Grid().Deadline() - start) / 200;
    EXPECT_NEAR(points, std::round(points), 1e-6);
    EXPECT_GT(peer.Grid().Deadline(), ticks[1]);
}

TEST(TimerPeerTest, ATimerEnabledByAnotherTimersTickCountsFromThatTick) {
    TInputEventScope click(TimerClockMs() - 5); // inside a click's handler, a modal loop, say
    TTimer first(nullptr);
    TTimer second(nullptr);
    first.SetEnabled(false);
    second.SetEnabled(false);
    second.SetInterval(1000);
    TWin32TimerPeer& secondPeer = OwnPeer(second);
    double tickedAt = 0;
    first.SetInterval(20);
    first.OnTimer = [&](TObject*) {
        tickedAt = TimerClockMs();
        second.SetEnabled(true);
    };
    first.SetEnabled(true);
    ASSERT_TRUE(Application.ProcessMessagesUntil([&] { return second.Running(); }, 10000ms));
    first.SetEnabled(false);
    EXPECT_GE(secondPeer.Grid().StartTime(), tickedAt);
}

} // namespace
