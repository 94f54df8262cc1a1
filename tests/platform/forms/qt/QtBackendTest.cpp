// The Qt backend under the offscreen platform: real widgets driven by real Qt events, checked
// for fonts, colours, the window's frame, the edit box's code page 950 limits, and timer ticks.
#include "platform/forms/Application.h"
#include "platform/forms/Edit.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/Panel.h"
#include "platform/forms/Timer.h"
#include "platform/forms/qt/Fonts.h"
#include "platform/forms/qt/FormPeer.h"
#include "platform/forms/qt/Text.h"
#include "platform/forms/qt/WidgetPeer.h"

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

QWidget* WidgetOf(TControl& control) {
    if (auto* form = dynamic_cast<FormPeer*>(control.Peer()))
        return form->Widget();
    return dynamic_cast<WidgetPeer&>(*control.Peer()).Widget();
}

// Types text as a keyboard with an input method would: key events carrying the characters.
void Type(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

struct QtBackendTest : ::testing::Test {
    TForm* form = nullptr;
    std::vector<std::string> reported;

    void SetUp() override {
        Application.Initialize();
        Application.OnException = [this](TObject*, const Exception& e) {
            reported.push_back(e.Message());
        };
        form = new TForm(&Application);
        form->SetClientSize(300, 200);
    }
    void TearDown() override {
        form->Free();
        Application.OnException = nullptr;
    }

    template <typename T> T* Add(int left, int top, int width, int height) {
        T* control = new T(form);
        control->SetParent(form);
        control->SetBounds(left, top, width, height);
        return control;
    }
};

TEST_F(QtBackendTest, FontsMapToTheInstalledDebianFaces) {
    struct Case {
        std::string name;
        int height;
        const char* family;
    };
    const std::vector<Case> cases = {
        {"\xBC\xD0\xB7\xA2\xC5\xE9", -85, "AR PL UKai TW"},          // 標楷體
        {"\xB7\x73\xB2\xD3\xA9\xFA\xC5\xE9", -19, "AR PL UMing TW"}, // 新細明體
        {"Arial", -341, "Liberation Sans"},
        {"MS Sans Serif", -11, "DejaVu Sans"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        auto* label = Add<TLabel>(0, 0, 100, 30);
        TFont font;
        font.Name = c.name;
        font.Height = c.height;
        font.Bold = true;
        label->SetFont(font);
        QFontInfo info(WidgetOf(*label)->font());
        EXPECT_EQ(info.family().toStdString(), c.family);
        EXPECT_EQ(info.pixelSize(), -c.height);
        EXPECT_TRUE(info.bold());
        label->Free();
    }
}

// The Chinese faces carry no hints, so hinting them would run FreeType's auto-hinter over a
// hundred sample glyphs of each, and they hold every character, so a fallback list would only make
// Qt sort the installed fonts. A Latin face keeps its own hints and falls back to a Chinese face.
TEST_F(QtBackendTest, ChineseFacesAreUnhintedWithoutFallbackAndLatinFacesFallBackToThem) {
    struct Case {
        std::string name;
        QFont::HintingPreference hinting;
        QStringList families;
    };
    const std::vector<Case> cases = {
        {"\xBC\xD0\xB7\xA2\xC5\xE9", QFont::PreferNoHinting, {"AR PL UKai TW"}},
        {"\xB7\x73\xB2\xD3\xA9\xFA\xC5\xE9", QFont::PreferNoHinting, {"AR PL UMing TW"}},
        {"Arial", QFont::PreferDefaultHinting, {"Liberation Sans", "AR PL UMing TW"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFont font;
        font.Name = c.name;
        font.Height = -19;
        const QFont q = ToQFont(font);
        EXPECT_EQ(q.hintingPreference(), c.hinting);
        EXPECT_EQ(q.families(), c.families);
    }
}

// The Chinese faces have no bold of their own and Qt synthesises none for them: a bold caption
// must still come out heavier than a regular one.
TEST_F(QtBackendTest, BoldPanelCaptionsInAChineseFaceAreHeavier) {
    auto darkPixels = [this](bool bold) {
        auto* panel = Add<TPanel>(0, 0, 300, 200);
        panel->SetBevel(TBevelCut::bvNone, TBevelCut::bvNone, 1);
        panel->SetCaption("\xA5\xBF\xBC\xC6"); // 正數
        TFont font;
        font.Name = "\xBC\xD0\xB7\xA2\xC5\xE9"; // 標楷體
        font.Height = -85;
        font.Bold = bold;
        panel->SetFont(font);
        form->Show();
        TPixelImage image = dynamic_cast<FormPeer&>(*form->Peer()).Grab();
        int dark = 0;
        for (std::uint32_t rgb : image.Pixels)
            dark += ((rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF)) < 3 * 128;
        panel->Free();
        return dark;
    };
    int regular = darkPixels(false);
    int bold = darkPixels(true);
    EXPECT_GT(regular, 1000);
    EXPECT_GT(bold, regular * 5 / 4);
}

// However the backend lays the passes down, a bold caption in a face without a bold must come out
// exactly as the classic overstrike: the text drawn again one pixel further right, once per 24
// pixels of height, in big text (drawn from outlines; one narrower than its panel) and small (from
// Qt's glyph images) alike.
TEST_F(QtBackendTest, BoldCaptionsInAChineseFaceAreTheClassicOverstrike) {
    for (int pixels : {85, 70, 30}) {
        SCOPED_TRACE(pixels);
        auto* panel = Add<TPanel>(0, 0, 300, 200);
        panel->SetBevel(TBevelCut::bvNone, TBevelCut::bvNone, 1);
        panel->SetColor(static_cast<TColor>(0xD0E8FF));
        panel->SetCaption("\xBC\xC8\xB0\xB1"); // 暫停
        TFont font;
        font.Name = "\xBC\xD0\xB7\xA2\xC5\xE9"; // 標楷體
        font.Height = -pixels;
        font.Bold = true;
        panel->SetFont(font);
        form->Show();
        TPixelImage shown = dynamic_cast<FormPeer&>(*form->Peer()).Grab();

        QImage expected(300, 200, QImage::Format_RGB32);
        expected.fill(ToQColor(panel->Color()));
        {
            QPainter p(&expected);
            p.setFont(ToQFont(font));
            p.setPen(Qt::black);
            for (int dx = 0; dx <= std::max(1, pixels / 24); ++dx)
                p.drawText(QRect(dx, 0, 300, 200), Qt::AlignCenter | Qt::TextSingleLine,
                           QStringLiteral("暫停"));
        }
        int differing = 0, dark = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x) {
                const QRgb want = expected.pixel(x, y);
                differing += (shown.At(x, y) & 0xFFFFFF) != (want & 0xFFFFFF);
                dark += qGray(want) < 128;
            }
        EXPECT_GT(dark, pixels * 10);
        EXPECT_EQ(differing, 0);
        panel->Free();
    }
}

TEST_F(QtBackendTest, StoredColoursAreBlueGreenRed) {
    auto* panel = Add<TPanel>(0, 0, 50, 50);
    panel->SetColor(13691135);
    EXPECT_EQ(WidgetOf(*panel)->palette().color(QPalette::Window), QColor(255, 232, 208));
    form->SetColor(16767706);
    EXPECT_EQ(WidgetOf(*form)->palette().color(QPalette::Window), QColor(218, 218, 255));
}

TEST_F(QtBackendTest, TheWindowHasItsCaptionAFixedSizeAndNoMaximiseButton) {
    Application.SetTitle("Lintuvo");
    form->SetCaption("Dorimbo");
    form->SetBorder(TFormBorderStyle::bsSingle, {true, true, false});
    form->SetClientSize(792, 550);
    QWidget* window = WidgetOf(*form);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Dorimbo"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Lintuvo"));
    EXPECT_EQ(window->minimumSize(), QSize(792, 550));
    EXPECT_EQ(window->maximumSize(), QSize(792, 550));
    Qt::WindowFlags flags = window->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
}

TEST_F(QtBackendTest, AScreenCentredWindowOpensInTheMiddle) {
    form->SetPosition(TPosition::poScreenCenter);
    form->Show();
    QWidget* window = WidgetOf(*form);
    QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE((window->geometry().center() - centre).manhattanLength(), 2);
}

TEST_F(QtBackendTest, EditHoldsAtMostMaxLengthBytesOfCodePage950) {
    auto* edit = Add<TEdit>(0, 0, 80, 27);
    edit->SetMaxLength(3);
    auto* box = static_cast<QLineEdit*>(WidgetOf(*edit));

    QTest::keyClicks(box, "12345");
    EXPECT_EQ(edit->Text(), "123");

    edit->SetText("");
    Type(box, QString::fromUtf8("\xE4\xB8\xAD"
                                "12")); // 中 is two bytes
    EXPECT_EQ(edit->Text(), "\xA4\xA4"
                            "1");
    EXPECT_EQ(box->text(), QString::fromUtf8("\xE4\xB8\xAD"
                                             "1"));

    edit->SetText("");
    Type(box, QString::fromUtf8("\xED\x95\x9C")); // 한: no code page 950 form
    EXPECT_EQ(edit->Text(), "");
    EXPECT_EQ(box->text(), QString());

    QGuiApplication::clipboard()->setText(QStringLiteral("9876"));
    box->paste();
    EXPECT_EQ(edit->Text(), "987");
}

// As the Win32 edit control takes a paste: what fits of the byte limit, of the first line only.
TEST_F(QtBackendTest, APasteKeepsWhatFitsOfItsFirstLine) {
    auto* edit = Add<TEdit>(0, 0, 80, 27);
    edit->SetMaxLength(3);
    auto* box = static_cast<QLineEdit*>(WidgetOf(*edit));
    const struct {
        const char* before; // UTF-8, the caret at its end unless `caret` says otherwise
        int caret;
        const char* pasted;
        const char* after;
    } rows[] = {
        {"", -1,
         "1\xE6\x95\xB8"
         "2",
         "1\xE6\x95\xB8"}, // "1數2": 數 is two bytes
        {"", -1, "12\xE6\x95\xB8", "12"},
        {"", -1, "\xE4\xB8\xAD\xE6\x96\x87", "\xE4\xB8\xAD"}, // 中文: 中 fits, 文 does not
        {"", -1, "9876", "987"},
        {"", -1, "12\n3", "12"},
        {"", -1, "7\r\n8", "7"},
        {"", -1, "\n45", ""},
        {"1", -1, "23\n4", "123"},
        {"1", -1,
         "\xE6\x95\xB8"
         "9",
         "1\xE6\x95\xB8"},
        {"12", 1, "\xE6\x95\xB8", "12"}, // no room for two bytes between them
        {"12", 1, "34", "132"},          // one fits, before the 2
        {"", -1,
         "\xED\x95\x9C"
         "1",
         ""}, // 한: no code page 950 form, refused
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pasted);
        edit->SetText(*FromQt(QString::fromUtf8(row.before)));
        box->setCursorPosition(row.caret >= 0 ? row.caret : static_cast<int>(box->text().size()));
        QGuiApplication::clipboard()->setText(QString::fromUtf8(row.pasted));
        box->paste();
        EXPECT_EQ(box->text(), QString::fromUtf8(row.after));
        EXPECT_EQ(edit->Text(), *FromQt(QString::fromUtf8(row.after)));
    }
    // Replacing a selection: the selection goes, and what fits of the paste takes its place.
    edit->SetText("123");
    box->setSelection(1, 2);
    QGuiApplication::clipboard()->setText(QString::fromUtf8("\xE6\x95\xB8"
                                                            "4"));
    box->paste();
    EXPECT_EQ(box->text(), QString::fromUtf8("1\xE6\x95\xB8"));
}

TEST_F(QtBackendTest, TypedCharactersPassThroughOnKeyPressFirst) {
    auto* edit = Add<TEdit>(0, 0, 80, 27);
    std::string seen;
    edit->OnKeyPress = [&seen](TObject*, char& key) {
        seen += key;
        if (key == 'x')
            key = 0; // swallowed
        if (key == 'a')
            key = 'b';
    };
    auto* box = WidgetOf(*edit);
    QTest::keyClicks(box, "7xa");
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClick(box, Qt::Key_Enter);
    EXPECT_EQ(seen, "7xa\r\r");
    EXPECT_EQ(edit->Text(), "7b");
}

// As Windows' SetWindowText leaves an edit control: the caret at the start, nothing selected.
TEST_F(QtBackendTest, TextSetByTheProgramLeavesTheCaretAtTheStart) {
    auto* edit = Add<TEdit>(0, 0, 80, 27);
    edit->SetMaxLength(3);
    edit->OnKeyPress = [edit](TObject*, char& key) {
        if (key == 13)
            edit->SetText("100"); // what Enter writes back for 999
    };
    auto* box = static_cast<QLineEdit*>(WidgetOf(*edit));
    QTest::keyClicks(box, "999");
    ASSERT_EQ(box->cursorPosition(), 3);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->text(), QStringLiteral("100"));
    EXPECT_EQ(box->cursorPosition(), 0);
    EXPECT_FALSE(box->hasSelectedText());

    // Typing goes on from there, and typing itself still moves the caret along.
    box->setSelection(0, 3);
    edit->SetText("7");
    EXPECT_EQ(box->cursorPosition(), 0);
    EXPECT_FALSE(box->hasSelectedText());
    QTest::keyClicks(box, "12");
    EXPECT_EQ(edit->Text(), "127");
    EXPECT_EQ(box->cursorPosition(), 2);
}

TEST_F(QtBackendTest, ClicksReachOnClickAndAThrowingHandlerIsReported) {
    auto* panel = Add<TPanel>(0, 0, 100, 100);
    auto* label = Add<TLabel>(100, 0, 100, 100);
    int clicks = 0;
    panel->OnClick = [&clicks](TObject*) { ++clicks; };
    label->OnClick = [](TObject*) { throw Exception("label failed"); };
    form->Show();
    QTest::mouseClick(WidgetOf(*panel), Qt::LeftButton);
    QTest::mouseClick(WidgetOf(*label), Qt::LeftButton);
    QTest::mouseClick(WidgetOf(*panel), Qt::RightButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(reported, (std::vector<std::string>{"label failed"}));
}

TEST_F(QtBackendTest, ClosingTheWindowAsksTheForm) {
    bool allow = false;
    int queries = 0;
    form->OnCloseQuery = [&](TObject*, bool& canClose) {
        ++queries;
        canClose = allow;
    };
    form->Show();
    QWidget* window = WidgetOf(*form);
    window->close();
    EXPECT_TRUE(window->isVisible());
    allow = true;
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(queries, 2);
}

TEST_F(QtBackendTest, TimerTicksComeNoEarlierThanTheirInterval) {
    using Clock = std::chrono::steady_clock;
    auto* timer = new TTimer(form);
    timer->SetEnabled(false);
    timer->SetInterval(150);
    std::vector<Clock::duration> ticks;
    Clock::time_point start;
    timer->OnTimer = [&](TObject*) { ticks.push_back(Clock::now() - start); };
    start = Clock::now();
    timer->SetEnabled(true);
    ASSERT_TRUE(Application.ProcessMessagesUntil([&] { return ticks.size() >= 3; },
                                                 std::chrono::seconds(20)));
    timer->SetEnabled(false);
    for (std::size_t i = 0; i < ticks.size(); ++i)
        EXPECT_GE(ticks[i], std::chrono::milliseconds(150 * (i + 1))) << "tick " << i;
    std::size_t seen = ticks.size();
    Application.ProcessMessagesUntil([] { return false; }, std::chrono::milliseconds(400));
    EXPECT_EQ(ticks.size(), seen);
}

TEST_F(QtBackendTest, ShowExceptionShowsTheMessageInABoxTitledWithTheProgram) {
    Application.SetTitle("Lintuvo");
    QString title, text;
    // The box is modal: read it and close it from inside its own loop.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            text = box->text();
            box->accept();
        }
    });
    closer.start(10);
    Application.ShowException(Exception("\xA5\xBF failed")); // 正
    EXPECT_EQ(title, QStringLiteral("Lintuvo"));
    EXPECT_EQ(text, QString::fromUtf8("\xE6\xAD\xA3 failed"));
}

} // namespace
