// The window's event handlers: each wires one event to the counter, the label or the speech.
#include "ui/Form1.h"

#include "core/NumberReading.h"
#include "platform/forms/Application.h"
#include "platform/forms/Screen.h"
#include "platform/sysutils/SysUtils.h"

TForm1* Form1 = nullptr;

namespace {

constexpr char kEnter = 13;

// Whether a code page 950 text contains another, matched at character starts only: a trail byte
// followed by a lead byte is no character of the text.
bool Contains(const std::string& text, const std::string& part) {
    for (std::size_t i = 0; i + part.size() <= text.size();) {
        if (text.compare(i, part.size(), part) == 0)
            return true;
        auto byte = static_cast<unsigned char>(text[i]);
        i += byte >= 0x81 && byte <= 0xFE ? 2 : 1;
    }
    return false;
}

} // namespace

TForm1::TForm1(TComponent* Owner) : TForm(Owner) {
    Publish("LabelNumber", LabelNumber);
    Publish("PanelCount", PanelCount);
    Publish("PanelCCount", PanelCCount);
    Publish("Timer1", Timer1);
    Publish("PanelStop", PanelStop);
    Publish("StaticText1", StaticText1);
    Publish("EditStartNumber", EditStartNumber);
    Publish("StaticText2", StaticText2);
    Publish("EditStep", EditStep);
    Publish("FormCreate", &TForm1::FormCreate);
    Publish("FormShow", &TForm1::FormShow);
    Publish("Timer1Timer", &TForm1::Timer1Timer);
    Publish("PanelCountClick", &TForm1::PanelCountClick);
    Publish("PanelCCountClick", &TForm1::PanelCCountClick);
    Publish("PanelStopClick", &TForm1::PanelStopClick);
    Publish("EditStepKeyPress", &TForm1::EditStepKeyPress);
    Publish("EditStartNumberKeyPress", &TForm1::EditStartNumberKeyPress);
    Publish("FormCloseQuery", &TForm1::FormCloseQuery);
    Publish("FormDestroy", &TForm1::FormDestroy);
    ReadDescription();
}

void TForm1::FormCreate(TObject*) {
    Speech.Load();
}

void TForm1::FormShow(TObject*) {
    for (const std::string& name : Screen.Imes()) {
        if (Contains(name, kImeName)) {
            SetImeName(name);
            SetImeMode(TImeMode::imOpen);
            SetIme();
            break;
        }
    }
    Speech.Speak(kWelcome);
}

void TForm1::Timer1Timer(TObject*) {
    std::int32_t n = Counter.Tick();
    LabelNumber->SetCaption(IntToStr(n));
    SpeakNumber(n);
}

void TForm1::PanelCountClick(TObject*) {
    Counter.SetDownward(false);
    Timer1->SetEnabled(true);
}

void TForm1::PanelCCountClick(TObject*) {
    Counter.SetDownward(true);
    Timer1->SetEnabled(true);
}

void TForm1::PanelStopClick(TObject*) {
    Timer1->SetEnabled(false);
}

void TForm1::EditStepKeyPress(TObject*, char& Key) {
    if (Key == kEnter)
        EditStep->SetText(IntToStr(Counter.EnterStep(EditStep->Text(), EditStartNumber->Text())));
}

void TForm1::EditStartNumberKeyPress(TObject*, char& Key) {
    if (Key == kEnter)
        EditStartNumber->SetText(IntToStr(Counter.EnterStartNumber(EditStartNumber->Text())));
}

void TForm1::FormCloseQuery(TObject*, bool&) {
    Timer1->SetEnabled(false);
    // The window always closes: a voice module that fails to stop has its failure shown as any
    // handler's is, and the close goes on.
    Application.HandleEvent([this] { Speech.Stop(); });
}

void TForm1::FormDestroy(TObject*) {
    Speech.Unload();
}

void TForm1::SpeakNumber(std::int32_t n) {
    Speech.Speak(NumberReading(n));
}
