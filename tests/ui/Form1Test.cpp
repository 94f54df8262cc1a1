// TForm1 in process: what its description builds, and every handler driven through the entry
// points the platform calls (clicks, key presses, timer ticks, closing), checked against the
// window's state and the bytes the logging voice module received.
#include "tests/ui/WindowFixture.h"

#include "core/NumberReading.h"
#include "platform/sysutils/SysUtils.h"

#include <cstdint>

namespace {

using TLog = std::vector<TVoiceLogEntry>;

// Drives the window through clicks, key presses, ticks and closing, then compares its captions,
// boxes and counter with the log of the voice module. Create from the base fixture builds the
// window, with a module unless told otherwise, and has to come before any use of Form1. Ticks are
// fired by hand, so no test waits for the interval. Spoken gives the log entries expected for one
// text, a stop followed by the text, and the tests join these into the whole expected log. A test
// that frees the window itself sets Form1 to null afterwards.
const std::string kZiran = kImeName; // 自然輸入法

class Form1Test : public WindowFixture {
protected:
    // Ticks as the timer would deliver them; returns the numbers shown.
    std::vector<std::string> Tick(int count) {
        std::vector<std::string> shown;
        for (int i = 0; i < count; ++i) {
            // Fired directly, without waiting; on a timer that is not enabled it changes nothing,
            // which the tests of pausing and closing rely on.
            Form1->Timer1->Fire();
            shown.push_back(Form1->LabelNumber->Caption());
        }
        return shown;
    }

    static void Enter(TEdit* box, const std::string& text) {
        box->TextChanged(text); // as typed
        // KeyPress takes the key by reference and a handler may change it, so a variable is needed
        // and is checked afterwards.
        char key = 13;
        box->KeyPress(key);
        EXPECT_EQ(key, 13); // passed on unchanged
    }
};

TEST_F(Form1Test, TheWindowIsAsDescribed) {
    Create();
    TForm1& f = *Form1;
    EXPECT_EQ(f.Name(), "Form1");
    EXPECT_EQ(f.Caption(), "Dorimbo");
    EXPECT_EQ(f.ClientWidth(), 792);
    EXPECT_EQ(f.ClientHeight(), 550);
    EXPECT_EQ(f.Left(), 165);
    EXPECT_EQ(f.Top(), 101);
    EXPECT_EQ(f.Position(), TPosition::poScreenCenter);
    EXPECT_EQ(f.BorderStyle(), TFormBorderStyle::bsSingle);
    EXPECT_EQ(f.BorderIcons(), (TBorderIcons{true, true, false}));
    // Colours are compared with red in the high byte, the same form the picture test uses for
    // pixels.
    EXPECT_EQ(ColorToRgb(f.Color()), 0xDADAFFu);
    EXPECT_EQ(f.Font().Name, "MS Sans Serif");
    // A negative height is the character height in pixels without the internal leading: 11 pixels
    // at 96 per inch are 11 * 72 / 96 = 8.25, an 8 point font.
    EXPECT_EQ(f.Font().Height, -11);
    EXPECT_EQ(f.Font().Charset, DEFAULT_CHARSET);
    EXPECT_EQ(f.PixelsPerInch(), 96);
    EXPECT_EQ(f.TextHeight(), 13);
    // The eight controls of the next test and the timer.
    EXPECT_EQ(f.ComponentCount(), 9);
    EXPECT_TRUE(f.OnCreate && f.OnShow && f.OnCloseQuery && f.OnDestroy);
}

TEST_F(Form1Test, EveryControlHasItsPlaceColourFontAndCaption) {
    Create();
    const std::string kai = "\xBC\xD0\xB7\xA2\xC5\xE9";          // 標楷體
    const std::string ming = "\xB7\x73\xB2\xD3\xA9\xFA\xC5\xE9"; // 新細明體
    const std::uint32_t window = 0xDADAFF;
    struct Row {
        TControl* control;
        const char* className;
        TRect bounds;
        TAlign align;
        std::string caption;
        std::uint32_t rgb;
        std::string face;
        int height;
        int charset;
    };
    TForm1& f = *Form1;
    // The bounds tile the client area of 792 by 550: the label takes 381 rows, the panels the
    // remaining 169, each 264 wide. The two left-aligned panels leave 792 - 2 * 264 = 264 for the
    // one that fills the rest. The boxes and their captions are not aligned and lie inside the
    // label's area.
    const std::vector<Row> rows = {
        {f.LabelNumber,
         "TLabel",
         {0, 0, 792, 381},
         TAlign::alTop,
         "100",
         window,
         "Arial",
         -341,
         ANSI_CHARSET},
        {f.PanelCount,
         "TPanel",
         {0, 381, 264, 169},
         TAlign::alLeft,
         "\xA5\xBF\xBC\xC6",
         0xFFE8D0,
         kai,
         -85,
         DEFAULT_CHARSET},
        {f.PanelCCount,
         "TPanel",
         {528, 381, 264, 169},
         TAlign::alClient,
         "\xAD\xCB\xBC\xC6",
         0xD0FFAC,
         kai,
         -85,
         DEFAULT_CHARSET},
        {f.PanelStop,
         "TPanel",
         {264, 381, 264, 169},
         TAlign::alLeft,
         "\xBC\xC8\xB0\xB1",
         0xAAAAFF,
         kai,
         -85,
         DEFAULT_CHARSET},
        {f.StaticText1,
         "TStaticText",
         {28, 352, 84, 23},
         TAlign::alNone,
         "\xB0\x5F\xA9\x6C\xBC\xC6\xA1\x47",
         window,
         ming,
         -19,
         DEFAULT_CHARSET},
        {f.EditStartNumber,
         "TEdit",
         {112, 350, 45, 27},
         TAlign::alNone,
         "1",
         0xFFFFFF,
         ming,
         -19,
         DEFAULT_CHARSET},
        {f.StaticText2,
         "TStaticText",
         {644, 352, 84, 23},
         TAlign::alNone,
         "\xB6\xA1\xB9\x6A\xBC\xC6\xA1\x47",
         window,
         ming,
         -19,
         DEFAULT_CHARSET},
        {f.EditStep,
         "TEdit",
         {728, 350, 45, 27},
         TAlign::alNone,
         "1",
         0xFFFFFF,
         ming,
         -19,
         DEFAULT_CHARSET},
    };
    for (const Row& r : rows) {
        // An assertion that ends the test, because the lines below go through the pointer.
        ASSERT_NE(r.control, nullptr);
        SCOPED_TRACE(r.control->Name());
        EXPECT_STREQ(r.control->ClassName(), r.className);
        EXPECT_EQ(r.control->Parent(), Form1);
        EXPECT_EQ(r.control->BoundsRect(), r.bounds);
        EXPECT_EQ(r.control->Align(), r.align);
        EXPECT_EQ(r.control->Caption(), r.caption);
        EXPECT_EQ(ColorToRgb(r.control->Color()), r.rgb);
        EXPECT_EQ(r.control->Font().Name, r.face);
        EXPECT_EQ(r.control->Font().Height, r.height);
        EXPECT_TRUE(r.control->Font().Bold);
        EXPECT_EQ(r.control->Font().Color, clWindowText);
        EXPECT_EQ(r.control->Font().Charset, r.charset);
        EXPECT_FALSE(r.control->ParentFont());
        EXPECT_NE(r.control->Peer(), nullptr);
    }
    EXPECT_EQ(f.LabelNumber->Anchors(), (TAnchors{true, true, true, true}));
    EXPECT_EQ(f.LabelNumber->Alignment(), TAlignment::taCenter);
    for (TPanel* panel : {f.PanelCount, f.PanelCCount, f.PanelStop}) {
        EXPECT_EQ(panel->BevelOuter(), TBevelCut::bvNone);
        EXPECT_EQ(panel->BevelWidth(), 2);
        EXPECT_EQ(panel->Alignment(), TAlignment::taCenter);
    }
    // A caption names the box beside it as the control that takes the focus in its place.
    EXPECT_EQ(f.StaticText1->FocusControl(), f.EditStartNumber);
    EXPECT_EQ(f.StaticText2->FocusControl(), f.EditStep);
}

TEST_F(Form1Test, TabSettingsLimitsTimerAndEventsAreBound) {
    Create();
    TForm1& f = *Form1;
    // The tab order is not the order on the screen: PanelCCount stands at the right but comes
    // before PanelStop in the middle. The label has no entry, as it takes no focus.
    const std::vector<std::pair<TWinControl*, int>> order = {
        {f.PanelCount, 0},      {f.PanelCCount, 1}, {f.PanelStop, 2}, {f.StaticText1, 3},
        {f.EditStartNumber, 4}, {f.StaticText2, 5}, {f.EditStep, 6}};
    for (const auto& [control, tabOrder] : order)
        EXPECT_EQ(control->TabOrder(), tabOrder) << control->Name();
    for (TEdit* box : {f.EditStartNumber, f.EditStep}) {
        // Three characters are enough for 100, the highest number either box accepts.
        EXPECT_EQ(box->MaxLength(), 3);
        EXPECT_FALSE(box->TabStop());
        EXPECT_TRUE(box->OnKeyPress);
    }
    // The timer stays off until a counting panel is clicked; the interval is in milliseconds.
    EXPECT_FALSE(f.Timer1->Enabled());
    EXPECT_EQ(f.Timer1->Interval(), 1500);
    EXPECT_TRUE(f.Timer1->OnTimer);
    EXPECT_TRUE(f.PanelCount->OnClick && f.PanelCCount->OnClick && f.PanelStop->OnClick);
    EXPECT_FALSE(f.LabelNumber->OnClick);
}

TEST_F(Form1Test, CreatingLoadsTheModuleAfterTheInitialValues) {
    Create();
    EXPECT_TRUE(Form1->Speech.IsLoaded());
    // The counter starts at 0 while the label still shows its designed 100; the two agree from the
    // first tick on.
    EXPECT_EQ(Form1->Counter.Number, 0);
    EXPECT_EQ(Form1->Counter.Step, 1);
    EXPECT_FALSE(Form1->Counter.Downward);
    // Only the load is logged: the welcome is spoken when the window is shown, not when it is
    // created.
    EXPECT_EQ(Entries(), (TLog{{"load", ""}}));
    EXPECT_EQ(Form1->LabelNumber->Caption(), "100");
}

TEST_F(Form1Test, ShowingActivatesTheFirstMatchingInputMethodAndWelcomes) {
    struct Case {
        const char* what;
        std::vector<std::string> installed;
        std::vector<std::string> activated;
    };
    const std::string bopomofo = "\xAA\x60\xAD\xB5"; // 注音
    // A name matches when it contains the wanted one, as the last case shows with text in front of
    // it. The list there is unsorted and has a duplicate, and still just one method is activated.
    const std::vector<Case> cases = {
        {"none installed", {}, {}},
        {"none of that name", {"Array", bopomofo}, {}},
        {"the one", {bopomofo, kZiran}, {kZiran + " open"}},
        // Sorted by name, "Microsoft ..." comes before the version 9 and 8 entries.
        {"first after sorting",
         {kZiran + " 9", "Microsoft " + kZiran, kZiran + " 8", kZiran + " 9"},
         {"Microsoft " + kZiran + " open"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        activations_.clear();
        Create(true, c.installed);
        Form1->Show();
        EXPECT_EQ(activations_, c.activated);
        // Without a match there is no first element to compare with, so the name and mode are
        // checked only after an activation.
        if (!c.activated.empty()) {
            EXPECT_EQ(Form1->ImeName() + " open", c.activated[0]);
            EXPECT_EQ(Form1->ImeMode(), TImeMode::imOpen);
        }
        // The welcome is spoken whether or not an input method was found.
        EXPECT_EQ(Calls(), Spoken(kWelcome));
        // The window goes first, since destroying it releases the module whose file is deleted
        // below. Without the removals the next case would start with this one's log and module.
        Form1->Free();
        Form1 = nullptr;
        std::filesystem::remove(Log());
        std::filesystem::remove(Folder() / "govcapi.dll");
    }
}

TEST_F(Form1Test, TheWelcomeIsExactlyTheseBytes) {
    Create();
    Form1->Show();
    // The bytes are written out here, so that a change to the welcome constant is noticed; the
    // test above compares with the constant itself.
    EXPECT_EQ(Calls(),
              Spoken("\xC5\x77\xAA\xEF\xA8\xCF\xA5\xCE\xA1\x79Vorkasi\xA1\x7A\xB4\xA3\xA8\xD1"
                     "\xAA\xBA\xA1\x79Seframi\xA1\x7A\xBC\xC6\xA6\x72\xB1\xD0\xBE\xC7"));
}

TEST_F(Form1Test, CountingUpShowsAndSaysEachNumber) {
    Create();
    Form1->PanelCount->Click();
    EXPECT_TRUE(Form1->Timer1->Enabled());
    // 102 ticks carry the count past its end, to 100 and on to 1 and 2.
    std::vector<std::string> shown = Tick(102);
    TLog expected;
    for (int i = 0; i < 102; ++i) {
        // Tick i shows i + 1 up to i = 99, which gives 100; i = 100 gives 1 and i = 101 gives 2,
        // so 0 is not shown on the way round.
        int n = i < 100 ? i + 1 : i - 99;
        EXPECT_EQ(shown[i], IntToStr(n));
        for (const TVoiceLogEntry& e : Spoken(NumberReading(n)))
            expected.push_back(e);
    }
    EXPECT_EQ(Calls(), expected);
}

TEST_F(Form1Test, CountingDownStartsAtNinetyNine) {
    Create();
    Form1->PanelCCount->Click();
    // The counter stands at 0, from which one step down leads to 99, just as it would from 100.
    EXPECT_EQ(Tick(3), (std::vector<std::string>{"99", "98", "97"}));
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // the last 9 would become part of \x51.
    TLog expected = Spoken("9\xA4\x51"
                           "9"); // 9十9
    for (const char* reading : {"9\xA4\x51"
                                "8",
                                "9\xA4\x51"
                                "7"})
        for (const TVoiceLogEntry& e : Spoken(reading))
            expected.push_back(e);
    EXPECT_EQ(Calls(), expected);
}

TEST_F(Form1Test, PauseKeepsTheNumberAndCountingGoesOnFromIt) {
    Create();
    Form1->PanelCount->Click();
    Tick(5);
    Form1->PanelStop->Click();
    EXPECT_FALSE(Form1->Timer1->Enabled());
    // The tick is fired all the same, and the paused timer leaves the 5 in place.
    EXPECT_EQ(Tick(1), (std::vector<std::string>{"5"})); // no tick arrives while paused
    Form1->PanelCount->Click();
    EXPECT_EQ(Tick(2), (std::vector<std::string>{"6", "7"}));
    // Changing direction while counting goes on from the number shown.
    Form1->PanelCCount->Click();
    // From 7 the next number down is 6: the change of direction neither repeats the 7 nor starts
    // again at 99.
    EXPECT_EQ(Tick(2), (std::vector<std::string>{"6", "5"}));
}

TEST_F(Form1Test, EnterWritesTheClampedValuesBack) {
    struct Case {
        bool stepBox;
        std::string typed;
        std::string written;
    };
    // The step is held to 1 through 50, the start number to 0 through 100. Text that is no number
    // ends as 0 would: 1 in the step box, 0 in the start box.
    const std::vector<Case> cases = {
        {true, "0", "1"},      {true, "77", "50"},  {true, "50", "50"},
        {true, "abc", "1"},    {true, "", "1"},     {false, "-20", "0"},
        {false, "999", "100"}, {false, "42", "42"}, {false, "x", "0"},
    };
    // One window serves all cases, so a value written by one case is still in its box when the
    // next begins.
    Create();
    for (const Case& c : cases) {
        SCOPED_TRACE((c.stepBox ? "step " : "start ") + c.typed);
        TEdit* box = c.stepBox ? Form1->EditStep : Form1->EditStartNumber;
        TEdit* other = c.stepBox ? Form1->EditStartNumber : Form1->EditStep;
        std::string otherText = other->Text();
        Enter(box, c.typed);
        EXPECT_EQ(box->Text(), c.written);
        // Enter reads both boxes but here must write back only the one it was pressed in.
        EXPECT_EQ(other->Text(), otherText);
    }
}

TEST_F(Form1Test, EnterRestartsTheCountFromTheBoxes) {
    Create();
    Enter(Form1->EditStartNumber, "20");
    Enter(Form1->EditStep, "5"); // reads the start box as well
    Form1->PanelCount->Click();
    // The first tick shows the start number itself, and the step counts from the second on: 20,
    // then 20 + 5, then 25 + 5.
    EXPECT_EQ(Tick(3), (std::vector<std::string>{"20", "25", "30"}));
    EXPECT_EQ(Form1->EditStep->Text(), "5");
}

TEST_F(Form1Test, OtherKeysAreNotLookedAt) {
    Create();
    Form1->EditStep->TextChanged("7");
    for (char key : {'7', '\b', 'a', '\x1B'}) {
        char passed = key;
        // KeyPress delivers only the key and does not edit the text, so the box keeps its 7 below.
        Form1->EditStep->KeyPress(passed);
        EXPECT_EQ(passed, key);
    }
    EXPECT_EQ(Form1->EditStep->Text(), "7");
    // The box says 7 but the counter still steps by 1: typed text takes effect only with Enter.
    EXPECT_EQ(Form1->Counter.Step, 1);
}

TEST_F(Form1Test, ClosingWhileCountingStopsTicksAndSpeech) {
    Create();
    Form1->PanelCount->Click();
    Tick(2);
    Form1->Close();
    EXPECT_FALSE(Form1->Timer1->Enabled());
    EXPECT_FALSE(Form1->Showing());
    EXPECT_EQ(Tick(1), (std::vector<std::string>{"2"}));
    // The window was never shown, so no welcome comes first: a stop and a text for each of 1 and
    // 2, then the stop from closing, five entries in all.
    TLog expected = Spoken("1");
    for (const TVoiceLogEntry& e : Spoken("2"))
        expected.push_back(e);
    expected.push_back(StopSpeechEntry());
    EXPECT_EQ(Calls(), expected);
    Form1->Free();
    Form1 = nullptr;
    // The full log is read this time, because the unload entry is not among the calls; the file
    // remains after the module is gone.
    TLog all = Entries();
    ASSERT_GE(all.size(), 2u);
    // Destroying stops once more and releases the module.
    EXPECT_EQ(all[all.size() - 2], StopSpeechEntry());
    EXPECT_EQ(all.back(), (TVoiceLogEntry{"unload", ""}));
}

TEST_F(Form1Test, WithoutAModuleTheWindowCountsSilentlyAndCloses) {
    Create(false);
    EXPECT_FALSE(Form1->Speech.IsLoaded());
    Form1->Show();
    Form1->PanelCCount->Click();
    EXPECT_EQ(Tick(2), (std::vector<std::string>{"99", "98"}));
    Form1->Close();
    EXPECT_FALSE(Form1->Showing());
    // No module was placed, so nothing could have written a log.
    EXPECT_FALSE(std::filesystem::exists(Log()));
    EXPECT_TRUE(exceptions_.empty());
}

TEST_F(Form1Test, ClosingTheMainFormEndsTheMessageLoop) {
    Create();
    EXPECT_EQ(Application.MainForm(), Form1);
    Form1->Close();
    // Closing is enough to end the loop; the window object still exists at this point.
    EXPECT_TRUE(Application.Terminated());
}

} // namespace
