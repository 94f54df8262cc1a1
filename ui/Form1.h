// The program's window: the big number, the three button panels, the start and step boxes and
// the counting timer, wired to the counter and the speech module.
#pragma once

#include "core/Counter.h"
#include "platform/forms/Edit.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/Panel.h"
#include "platform/forms/StaticText.h"
#include "platform/forms/Timer.h"
#include "speech/SpeechModule.h"

#include <cstdint>

// 歡迎使用『Vorkasi』提供的『Seframi』數字教學, in code page 950: spoken when the window shows.
inline constexpr char kWelcome[] = "\xC5\x77\xAA\xEF\xA8\xCF\xA5\xCE\xA1\x79"
                                   "Vorkasi"
                                   "\xA1\x7A\xB4\xA3\xA8\xD1\xAA\xBA\xA1\x79"
                                   "Seframi"
                                   "\xA1\x7A\xBC\xC6\xA6\x72\xB1\xD0\xBE\xC7";

// 自然輸入法, in code page 950: the input method whose voice the program uses.
inline constexpr char kImeName[] = "\xA6\xDB\xB5\x4D\xBF\xE9\xA4\x4A\xAA\x6B";

class TForm1 : public TForm {
public:
    // Bound by name from the form description.
    TLabel* LabelNumber = nullptr;
    TPanel* PanelCount = nullptr;
    TPanel* PanelCCount = nullptr;
    TTimer* Timer1 = nullptr;
    TPanel* PanelStop = nullptr;
    TStaticText* StaticText1 = nullptr;
    TEdit* EditStartNumber = nullptr;
    TStaticText* StaticText2 = nullptr;
    TEdit* EditStep = nullptr;

    TCounter Counter; // { 0, 1, up }
    TSpeechModule Speech;

    explicit TForm1(TComponent* Owner);

    const char* ClassName() const override { return "TForm1"; }

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void Timer1Timer(TObject* Sender);
    void PanelCountClick(TObject* Sender);
    void PanelCCountClick(TObject* Sender);
    void PanelStopClick(TObject* Sender);
    void EditStepKeyPress(TObject* Sender, char& Key);
    void EditStartNumberKeyPress(TObject* Sender, char& Key);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormDestroy(TObject* Sender);

    void SpeakNumber(std::int32_t n);
};

extern TForm1* Form1;
