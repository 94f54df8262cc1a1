// The form description reader: every kind of value, the tree it builds, how it applies a
// description to a form, and each kind of fault with the line it names.
#include "platform/forms/FormReader.h"

#include "platform/forms/Edit.h"
#include "platform/forms/Exception.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/Panel.h"
#include "platform/forms/StaticText.h"
#include "platform/forms/Timer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TKind = TPropertyValue::TKind;

// 正數 (U+6B63 U+6578) in code page 950.
const std::string kZhengShu = "\xA5\xBF\xBC\xC6";

// The form that ReadForm fills in these tests. Its constructor publishes one component field and
// two handlers under the names a description uses, so the reader can bind them by text. A
// published component is also a demand: a description of this class without a Panel1 is refused.
class TTestForm : public TForm {
public:
    // Null until ReadForm binds the panel of that name. The form owns the panel, so nothing here
    // deletes it.
    TPanel* Panel1 = nullptr;
    int clicks = 0;
    std::string keys;

    TTestForm() : TForm(nullptr) {
        // The names must be published before ReadForm runs. The two handlers differ in signature
        // on purpose: Clicked fits OnClick, while KeyPressed takes a char& and so must be refused
        // for OnShow.
        Publish("Panel1", Panel1);
        Publish("Clicked", &TTestForm::Clicked);
        Publish("KeyPressed", &TTestForm::KeyPressed);
    }
    // Compared with the class in the root line of the description; a root of class TOther is a
    // fault.
    const char* ClassName() const override { return "TTestForm"; }

    void Clicked(TObject*) { ++clicks; }
    void KeyPressed(TObject*, char& key) { keys += key; }
};

// The one property of a one-object description.
TPropertyValue ValueOf(const std::string& valueText) {
    TFormObject root = ParseForm("object A: TB\n  P = " + valueText + "\nend\n");
    EXPECT_EQ(root.Properties.size(), 1u);
    // EXPECT_EQ above does not stop the function, so at() matters: with no property it throws, and
    // the test fails instead of reading past the end.
    return root.Properties.at(0).Value;
}

TEST(FormReaderTest, ReadsScalarValues) {
    // The fields a kind does not use are compared as well: Integer must stay 0 for text, and Text
    // must stay empty for numbers.
    struct Case {
        std::string text;
        TKind kind;
        std::int64_t integer;
        std::string textValue;
    };
    // Worked values: $FF is 15 * 16 + 15 = 255. In 'a'#66'c' the code 66 is B and joins its
    // neighbours without a plus sign. #$41 is hexadecimal, 65, so A. #27491 and #25976 are 0x6B63
    // and 0x6578, Unicode code points that end up as the same code page 950 bytes as the UTF-8
    // spelling. The binary row passes its length of 4, because its last byte is zero and would
    // otherwise be cut off.
    const std::vector<Case> cases = {
        {"12", TKind::Integer, 12, ""},
        {"-11", TKind::Integer, -11, ""},
        {"+7", TKind::Integer, 7, ""},
        {"$FF", TKind::Integer, 255, ""},
        {"16767706", TKind::Integer, 16767706, ""},
        {"'Dorimbo'", TKind::String, 0, "Dorimbo"},
        {"''", TKind::String, 0, ""},
        {"'It''s'", TKind::String, 0, "It's"},
        {"'a'#66'c'", TKind::String, 0, "aBc"},
        {"#$41#66", TKind::String, 0, "AB"},
        {"'ab' +\n    'cd'", TKind::String, 0, "abcd"},
        {"'\xE6\xAD\xA3\xE6\x95\xB8'", TKind::String, 0, kZhengShu}, // UTF-8 正數
        {"#27491#25976", TKind::String, 0, kZhengShu},
        {"alTop", TKind::Identifier, 0, "alTop"},
        {"False", TKind::Identifier, 0, "False"},
        {"{0A1b ff\n 00}", TKind::Binary, 0, std::string("\x0A\x1B\xFF\x00", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TPropertyValue v = ValueOf(c.text);
        EXPECT_EQ(v.Kind, c.kind);
        EXPECT_EQ(v.Integer, c.integer);
        EXPECT_EQ(v.Text, c.textValue);
    }
}

TEST(FormReaderTest, ReadsFloatsSetsAndLists) {
    // -1.5 times ten to the first is -15. The exponent is part of the number, and the sign applies
    // to the whole of it.
    TPropertyValue f = ValueOf("-1.5e1");
    EXPECT_EQ(f.Kind, TKind::Float);
    EXPECT_DOUBLE_EQ(f.Float, -15.0);

    TPropertyValue set = ValueOf("[biSystemMenu, biMinimize]");
    EXPECT_EQ(set.Kind, TKind::Set);
    EXPECT_EQ(set.Items, (std::vector<std::string>{"biSystemMenu", "biMinimize"}));
    // An empty set is still a set, not a missing value: no items, but the kind is kept.
    EXPECT_TRUE(ValueOf("[]").Items.empty());
    EXPECT_EQ(ValueOf("[]").Kind, TKind::Set);

    // List items are separated by white space alone, unlike the comma-separated set, and may be
    // lists themselves. The ASSERT lines guard the indexing below them.
    TPropertyValue list = ValueOf("(\n 1\n 'x'\n (y))");
    ASSERT_EQ(list.Kind, TKind::List);
    ASSERT_EQ(list.List.size(), 3u);
    EXPECT_EQ(list.List[0].Integer, 1);
    EXPECT_EQ(list.List[1].Text, "x");
    ASSERT_EQ(list.List[2].Kind, TKind::List);
    EXPECT_EQ(list.List[2].List.at(0).Text, "y");
}

TEST(FormReaderTest, BuildsTheTreeWithNamesClassesAndLines) {
    // The three leading bytes are the UTF-8 byte order mark. The reader must skip them, without
    // counting a line or letting them into the first word.
    TFormObject root = ParseForm("\xEF\xBB\xBF"
                                 "object Form1: TForm1\n"
                                 "  Font.Name = 'Arial'\n"
                                 "  object Panel1: TPanel\n"
                                 "    object TLabel\n"
                                 "    end\n"
                                 "  end\n"
                                 "end\n");
    EXPECT_EQ(root.Name, "Form1");
    EXPECT_EQ(root.ClassName, "TForm1");
    EXPECT_EQ(root.Line, 1);
    ASSERT_EQ(root.Properties.size(), 1u);
    // A dotted name stays whole in the tree; it is taken apart only when the description is
    // applied.
    EXPECT_EQ(root.Properties[0].Name, "Font.Name");
    EXPECT_EQ(root.Properties[0].Line, 2);
    ASSERT_EQ(root.Children.size(), 1u);
    EXPECT_EQ(root.Children[0].Name, "Panel1");
    EXPECT_EQ(root.Children[0].Line, 3);
    ASSERT_EQ(root.Children[0].Children.size(), 1u);
    // "object TLabel" has no colon, so its one word is the class and the name stays empty.
    EXPECT_EQ(root.Children[0].Children[0].Name, "");
    EXPECT_EQ(root.Children[0].Children[0].ClassName, "TLabel");
}

// One faulty description and the error it must give, shared by the syntax and the applying tests.
// The text named by what appears only in the trace of a failed check.
struct FaultCase {
    const char* what;
    std::string text;
    int line;
    std::string message; // a part of the message
};

std::string Nested(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "object TPanel\n";
    for (int i = 0; i < depth; ++i)
        text += "end\n";
    return text;
}

TEST(FormReaderTest, SyntaxFaultsNameTheirLine) {
    const std::vector<FaultCase> cases = {
        {"empty", "", 1, "expected 'object'"},
        {"no end", "object A: TB\n  X = 1\n", 3, "missing 'end'"},
        {"text after end", "object A: TB\nend\nend\n", 3, "after the final end"},
        {"no equals", "object A: TB\n  X 1\nend\n", 2, "expected '='"},
        {"no value", "object A: TB\n  X = ]\nend\n", 2, "expected a value"},
        {"stray character", "object A: TB\n  X = @\nend\n", 2, "unexpected character"},
        {"unterminated string", "object A: TB\n  X = 'abc\nend\n", 2, "unterminated string"},
        {"not code page 950", "object A: TB\n\n  X = '\xED\x95\x9C'\nend\n", 3, "code page 950"},
        {"not UTF-8", "object A: TB\n  X = '\xFF'\nend\n", 2, "code page 950"},
        {"bad character code", "object A: TB\n  X = #55296\nend\n", 2, "bad character code"},
        {"number too big", "object A: TB\n  X = 99999999999999999999\nend\n", 2, "out of range"},
        {"hex too big", "object A: TB\n  X = $123456789\nend\n", 2, "out of range"},
        {"odd binary", "object A: TB\n  X = {ABC}\nend\n", 2, "odd number"},
        {"bad binary", "object A: TB\n  X = {AZ}\nend\n", 2, "bad binary"},
        {"unterminated set", "object A: TB\n  X = [a, b\nend\n", 3, "expected ','"},
        {"sign before text", "object A: TB\n  X = -'a'\nend\n", 2, "not a number"},
        {"collection", "object A: TB\n  X = <\n  >\nend\n", 2, "collections"},
        {"inherited", "inherited A: TB\nend\n", 1, "only 'object'"},
        {"no class name", "object A: 5\nend\n", 1, "expected a class name"},
        {"too deep", Nested(40), 34, "nested too deeply"},
        {"list too deep", "object A: TB\n  X = " + std::string(40, '(') + "\nend\n", 2,
         "nested too deeply"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            // Reaching the next line means the fault went unnoticed. An exception of another type
            // is not caught here and fails the test through GoogleTest.
            ParseForm(c.text);
            ADD_FAILURE() << "no error";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Line(), c.line) << e.Message();
            EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
            EXPECT_EQ(e.Message().rfind("line " + std::to_string(c.line) + ": ", 0), 0u);
        }
    }
}

TEST(FormReaderTest, ApplyingFaultsNameTheirLine) {
    const std::string head = "object Form1: TTestForm\n  object Panel1: TPanel\n  end\n";
    const std::vector<FaultCase> cases = {
        {"other class", "object Form1: TOther\n  object Panel1: TPanel\n  end\nend\n", 1,
         "class TOther"},
        {"unknown class", head + "  object X: TButton\n  end\nend\n", 4, "unknown class TButton"},
        {"unknown property", head + "  Wobble = 1\nend\n", 4,
         "unknown property Wobble of TTestForm"},
        {"caption of an edit", head + "  object E: TEdit\n    Caption = 'x'\n  end\nend\n", 5,
         "unknown property Caption of TEdit"},
        {"wrong kind of value", head + "  Left = 'x'\nend\n", 4, "Left: expected an integer"},
        {"integer too big", head + "  Left = 4294967296\nend\n", 4, "out of range"},
        {"position off any screen", head + "  Left = 32768\nend\n", 4, "from -32768 to 32767"},
        {"negative width",
         head + "  object P: TPanel\n    Width = -1\n  end\nend\n", 5, "Width: expected"},
        {"height past the coordinates",
         head + "  object P: TPanel\n    Height = 2147483647\n  end\nend\n", 5, "Height"},
        {"client area past the coordinates", head + "  ClientWidth = 40000\nend\n", 4,
         "ClientWidth"},
        {"unknown identifier", head + "  Position = poMiddle\nend\n", 4, "unknown value poMiddle"},
        {"unknown set member", head + "  BorderIcons = [biWobble]\nend\n", 4,
         "unknown value biWobble"},
        {"unknown font property", head + "  Font.Wobble = 1\nend\n", 4, "unknown font property"},
        {"unknown handler", head + "  OnShow = NoSuchHandler\nend\n", 4,
         "unknown handler NoSuchHandler"},
        {"unknown event", head + "  OnWobble = Clicked\nend\n", 4, "unknown event OnWobble"},
        {"handler of another kind", head + "  OnShow = KeyPressed\nend\n", 4, "does not fit"},
        {"handler not a name", head + "  OnShow = 'Clicked'\nend\n", 4, "expected a handler name"},
        {"second of a name", head + "  object Panel1: TPanel\n  end\nend\n", 4,
         "a second component named Panel1"},
        {"member of another class",
         "object Form1: TTestForm\n  object Panel1: TLabel\n  end\nend\n", 2,
         "not of class TLabel"},
        {"member missing", "object Form1: TTestForm\nend\n", 1, "no component Panel1"},
        {"control in a timer",
         head + "  object T: TTimer\n    object L: TLabel\n    end\n  end\nend\n", 5,
         "TTimer cannot hold"},
        {"focus on nothing",
         head + "  object S: TStaticText\n    FocusControl = Nobody\n  end\nend\n", 5,
         "no control named Nobody"},
        {"old creation order", head + "  OldCreateOrder = True\nend\n", 4, "not supported"},
        {"other resolution", head + "  PixelsPerInch = 120\nend\n", 4, "96 pixels per inch"},
        {"form width", head + "  Width = 10\nend\n", 4, "unknown property Width"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new form, since a read that fails midway may already have changed it.
        // It is made outside the try block so that Free below is reached after an EReadError too.
        TTestForm* form = new TTestForm;
        try {
            ReadForm(*form, c.text);
            ADD_FAILURE() << "no error";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Line(), c.line) << e.Message();
            EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
        }
        form->Free();
    }
}

TEST(FormReaderTest, AppliesPropertiesEventsAndMembers) {
    TTestForm* form = new TTestForm;
    // One description covers the paths together: the form's own properties, a nested control, a
    // reference to a control not yet declared, both kinds of handler, and a component that is not
    // a control.
    ReadForm(*form, "object Form1: TTestForm\n"
                    "  Caption = 'Dorimbo'\n"
                    "  ClientWidth = 300\n"
                    "  ClientHeight = 200\n"
                    "  Color = 16767706\n"
                    "  object Static: TStaticText\n"
                    "    Left = 5\n"
                    "    FocusControl = Edit\n" // declared further down
                    "  end\n"
                    "  object Panel1: TPanel\n"
                    "    Caption = #27491#25976\n"
                    "    Font.Height = -85\n"
                    "    Font.Style = [fsBold, fsItalic]\n"
                    "    OnClick = Clicked\n"
                    "    object Edit: TEdit\n"
                    "      MaxLength = 3\n"
                    "      Text = '1'\n"
                    "      OnKeyPress = KeyPressed\n"
                    "    end\n"
                    "  end\n"
                    "  object T: TTimer\n"
                    "    Enabled = False\n"
                    "    Interval = 1500\n"
                    "  end\n"
                    "end\n");
    EXPECT_EQ(form->Name(), "Form1");
    EXPECT_EQ(form->Caption(), "Dorimbo");
    EXPECT_EQ(form->ClientWidth(), 300);
    EXPECT_EQ(form->ClientHeight(), 200);
    // Stored colours hold blue in the high byte: 16767706 is 0xFFDADA, so blue is FF while green
    // and red are DA, which reads 0xDADAFF as RGB.
    EXPECT_EQ(ColorToRgb(form->Color()), 0xDADAFFu);

    ASSERT_NE(form->Panel1, nullptr);
    // The published field and the lookup by name must lead to the same object.
    EXPECT_EQ(form->Panel1, form->FindComponent("Panel1"));
    EXPECT_EQ(form->Panel1->Parent(), form);
    EXPECT_EQ(form->Panel1->Caption(), kZhengShu);
    EXPECT_EQ(form->Panel1->Font().Height, -85);
    EXPECT_TRUE(form->Panel1->Font().Bold);
    EXPECT_TRUE(form->Panel1->Font().Italic);
    // Setting any part of the font, as Font.Height does here, must end the inheritance, or the
    // parent's font would replace it.
    EXPECT_FALSE(form->Panel1->ParentFont());

    auto* edit = dynamic_cast<TEdit*>(form->FindComponent("Edit"));
    ASSERT_NE(edit, nullptr);
    // Owner and parent differ: the form owns the edit even though the panel contains it, which is
    // why FindComponent on the form finds it.
    EXPECT_EQ(edit->Owner(), form);
    EXPECT_EQ(edit->Parent(), form->Panel1);
    EXPECT_EQ(edit->MaxLength(), 3);
    EXPECT_EQ(edit->Text(), "1");
    // Not given a font of its own, the edit shows its parent's.
    EXPECT_EQ(edit->Font(), form->Panel1->Font());

    auto* text = dynamic_cast<TStaticText*>(form->FindComponent("Static"));
    ASSERT_NE(text, nullptr);
    // Edit comes after Static in the text, so the name can be resolved only once the later objects
    // exist.
    EXPECT_EQ(text->FocusControl(), edit);
    EXPECT_EQ(text->Left(), 5);

    auto* timer = dynamic_cast<TTimer*>(form->FindComponent("T"));
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->Enabled());
    EXPECT_EQ(timer->Interval(), 1500);

    // Click and KeyPress are called directly, so the bound handlers are tested without a window or
    // real input.
    form->Panel1->Click();
    EXPECT_EQ(form->clicks, 1);
    // The handler takes the key by reference, so a variable is needed. 13 is the carriage return,
    // "\r".
    char key = 13;
    edit->KeyPress(key);
    EXPECT_EQ(form->keys, "\r");
    form->Free();
}

TEST(FormReaderTest, AlignedControlsShareTheClientArea) {
    // It publishes nothing, so the description may hold any components without a member to match.
    struct TAlignForm : TForm {
        TAlignForm() : TForm(nullptr) {}
        const char* ClassName() const override { return "TAlignForm"; }
    };
    TAlignForm* form = new TAlignForm;
    // Stored positions decide the order within a side, not the order of the objects.
    ReadForm(*form,
             "object F: TAlignForm\n"
             "  ClientWidth = 300\n"
             "  ClientHeight = 200\n"
             "  object Top1: TLabel\n    Height = 50\n    Align = alTop\n  end\n"
             "  object Rest: TPanel\n    Align = alClient\n  end\n"
             "  object Right1: TPanel\n    Left = 100\n    Width = 40\n    Align = alLeft\n  end\n"
             "  object Left1: TPanel\n    Left = 0\n    Width = 60\n    Align = alLeft\n  end\n"
             "  object Bottom1: TPanel\n    Height = 30\n    Align = alBottom\n  end\n"
             "end\n");
    auto bounds = [form](const char* name) {
        // The cast is unchecked and the lookup result is used at once, so a name passed here must
        // be that of a control in the description.
        return static_cast<TControl*>(form->FindComponent(name))->BoundsRect();
    };
    // Rectangles are left, top, width and height. Top1 takes 50 and Bottom1 takes 30 of the 200 in
    // height across the full width, leaving 120 from y = 50. Left1 has the smaller stored Left, so
    // it comes first with 0 to 60, although declared later; Right1 follows from 60 to 100. Rest
    // gets the remaining 300 - 100 = 200.
    EXPECT_EQ(bounds("Top1"), (TRect{0, 0, 300, 50}));
    EXPECT_EQ(bounds("Bottom1"), (TRect{0, 170, 300, 30}));
    EXPECT_EQ(bounds("Left1"), (TRect{0, 50, 60, 120}));
    EXPECT_EQ(bounds("Right1"), (TRect{60, 50, 40, 120}));
    EXPECT_EQ(bounds("Rest"), (TRect{100, 50, 200, 120}));
    form->Free();
}

} // namespace
