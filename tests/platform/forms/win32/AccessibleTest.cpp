// What a screen reader learns of the backend's windows through MSAA, asked in process under
// wine through oleacc as a screen reader asks.
#include "platform/forms/win32/Accessible.h"
#include "platform/forms/Application.h"
#include "platform/forms/Edit.h"
#include "platform/forms/Form.h"
#include "platform/forms/Panel.h"
#include "platform/forms/StaticText.h"
#include "platform/forms/Timer.h"
#include "platform/forms/win32/ControlPeer.h"
#include "platform/sysutils/Cp950.h"

#include "platform/Windows.h"

#include <gtest/gtest.h>
#include <oleacc.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;

// Captions go to the controls as code page 950 bytes. value() throws where the conversion yields
// nothing, so a literal without such a form fails the test at once.
std::string Big5(const std::string& utf8) {
    return Utf8ToCp950(utf8).value();
}

// The cast is to a reference, so a peer of another class throws std::bad_cast instead of giving a
// null handle.
HWND WindowOf(TControl& control) {
    return dynamic_cast<TWin32ControlPeer&>(*control.Peer()).Handle();
}

// MSAA methods take a child id in a VARIANT; CHILDID_SELF asks about the object itself, not one of
// its children.
VARIANT Self() {
    VARIANT self;
    ::VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    return self;
}

// Takes ownership of the string: it is copied, then freed, so the caller must not use it again. A
// null BSTR gives an empty string.
std::wstring Take(BSTR text) {
    std::wstring out = text ? text : L"";
    ::SysFreeString(text);
    return out;
}

struct AccessibleTest : ::testing::Test {
    TForm* form = nullptr;
    IAccessible* accessible = nullptr;

    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
        form = new TForm(nullptr);
        form->SetClientSize(792, 550);
    }
    void TearDown() override {
        // The reference goes back before COM is closed; it is null when a test failed before Ask
        // got an object.
        if (accessible)
            accessible->Release();
        form->Free();
        ::CoUninitialize();
    }

    // Overwrites the pointer without releasing it, so a second call in one test needs a Release
    // first. A failed ASSERT here leaves only this helper, not the test.
    void Ask(TControl& control) {
        ASSERT_EQ(::AccessibleObjectFromWindow(WindowOf(control), OBJID_CLIENT,
                                               __uuidof(IAccessible),
                                               reinterpret_cast<void**>(&accessible)),
                  S_OK);
        ASSERT_NE(accessible, nullptr);
    }
    // lVal holds the role only when the type is VT_I4, hence the check on the type.
    LONG Role() {
        VARIANT role;
        ::VariantInit(&role);
        EXPECT_EQ(accessible->get_accRole(Self(), &role), S_OK);
        EXPECT_EQ(role.vt, VT_I4);
        return role.lVal;
    }
    std::wstring Name() {
        BSTR name = nullptr;
        EXPECT_EQ(accessible->get_accName(Self(), &name), S_OK);
        return Take(name);
    }
};

TEST_F(AccessibleTest, APanelIsAPushButtonNamedByItsCaptionThatItsDefaultActionPresses) {
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 381, 264, 169);
    panel->SetCaption(Big5("正數"));
    // The panel starts the count, as the window's count-up panel does.
    TTimer timer(nullptr);
    int ticks = 0, clicks = 0;
    timer.SetInterval(20);
    timer.OnTimer = [&](TObject*) { ++ticks; };
    panel->OnClick = [&](TObject*) {
        ++clicks;
        timer.SetEnabled(true);
    };
    Ask(*panel);

    EXPECT_EQ(Role(), ROLE_SYSTEM_PUSHBUTTON);
    EXPECT_EQ(Name(), L"\x6B63\x6578");
    BSTR action = nullptr;
    EXPECT_EQ(accessible->get_accDefaultAction(Self(), &action), S_OK);
    EXPECT_EQ(Take(action), L"\x6309\x4E0B");

    EXPECT_EQ(accessible->accDoDefaultAction(Self()), S_OK);
    EXPECT_EQ(clicks, 0) << "the click comes from the message loop, not inside the call";
    // Two ticks can come only if the click was delivered by the loop and its handler started the
    // timer.
    EXPECT_TRUE(Application.ProcessMessagesUntil([&] { return ticks >= 2; }, 5000ms));
    EXPECT_EQ(clicks, 1);
    timer.SetEnabled(false);

    // The caption changes, the name with it.
    panel->SetCaption(Big5("暫停"));
    // The same object is asked again, so the name must follow the caption and not be fixed when
    // the object was obtained.
    EXPECT_EQ(Name(), L"\x66AB\x505C");
}

TEST_F(AccessibleTest, ABoxIsATextFieldNamedByTheStaticTextThatLabelsIt) {
    auto* caption = new TStaticText(form);
    caption->SetParent(form);
    caption->SetBounds(28, 352, 84, 23);
    caption->SetCaption(Big5("起始數："));
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetBounds(112, 350, 45, 27);
    edit->SetText("42");
    auto* other = new TEdit(form); // labelled by nothing
    other->SetParent(form);
    other->SetBounds(728, 350, 45, 27);
    // This link gives the box its name: the caption's text without its closing full-width colon.
    caption->SetFocusControl(edit);
    Ask(*edit);

    EXPECT_EQ(Role(), ROLE_SYSTEM_TEXT);
    EXPECT_EQ(Name(), L"\x8D77\x59CB\x6578");
    BSTR value = nullptr;
    EXPECT_EQ(accessible->get_accValue(Self(), &value), S_OK);
    EXPECT_EQ(Take(value), L"42");

    accessible->Release();
    // Cleared so that TearDown does not release the old object twice should the next Ask fail.
    accessible = nullptr;
    Ask(*other);
    EXPECT_EQ(Role(), ROLE_SYSTEM_TEXT);
    BSTR name = nullptr;
    // The result is not checked, and Name() is not used because it demands S_OK. With no name the
    // pointer stays null and Take gives an empty string, which also passes.
    accessible->get_accName(Self(), &name); // the system's answer, whatever it is
    EXPECT_NE(Take(name), L"\x8D77\x59CB\x6578");
}

TEST_F(AccessibleTest, AnObjectThatOutlivesItsPanelAnswersAsTheSystemDoes) {
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetCaption(Big5("倒數"));
    int clicks = 0;
    panel->OnClick = [&](TObject*) { ++clicks; };
    Ask(*panel);
    // The panel goes while the test still holds its reference to the accessible object.
    panel->Free();
    VARIANT role;
    ::VariantInit(&role);
    accessible->get_accRole(Self(), &role);
    // A call that fails and leaves the VARIANT empty passes too; only the push button role is
    // ruled out.
    EXPECT_FALSE(role.vt == VT_I4 && role.lVal == ROLE_SYSTEM_PUSHBUTTON);
    accessible->accDoDefaultAction(Self());
    // A click would come from the message loop, so the loop must run before the count means
    // anything.
    Application.ProcessMessagesUntil([] { return false; }, 100ms);
    EXPECT_EQ(clicks, 0);
}

TEST(AccessibleNameTest, ACaptionLosesItsAcceleratorMarksAndItsClosingColon) {
    struct Case {
        const wchar_t* caption;
        const wchar_t* name;
    };
    // "&Start:" loses mark and colon, "A&&B" keeps one ampersand, and "Step :" also loses the
    // space before its colon. A lone colon leaves an empty name, and a final "&" with nothing to
    // mark stays.
    for (const Case& c :
         {Case{L"\x8D77\x59CB\x6578\xFF1A", L"\x8D77\x59CB\x6578"}, Case{L"&Start:", L"Start"},
          Case{L"A&&B", L"A&B"}, Case{L"Step :", L"Step"}, Case{L"\xFF1A", L""}, Case{L"", L""},
          Case{L"end&", L"end&"}})
        EXPECT_EQ(AccessibleNameOf(c.caption), c.name)
            << "caption: " << testing::PrintToString(std::wstring(c.caption));
}

} // namespace
