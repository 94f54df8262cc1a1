// Fuzzes the form description reader: parsing and then applying to a form with the main window's
// published members. Whatever the text, only EReadError may come out, naming a line of the text.
#include "fuzz/FuzzCheck.h"
#include "platform/forms/Edit.h"
#include "platform/forms/Exception.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormReader.h"
#include "platform/forms/Label.h"
#include "platform/forms/Panel.h"
#include "platform/forms/StaticText.h"
#include "platform/forms/Timer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace {

// The main window's members and handler names, with handlers that do nothing; no backend runs,
// so the components have no native side.
class TFuzzForm : public TForm {
public:
    TLabel* LabelNumber = nullptr;
    TPanel* PanelCount = nullptr;
    TPanel* PanelCCount = nullptr;
    TTimer* Timer1 = nullptr;
    TPanel* PanelStop = nullptr;
    TStaticText* StaticText1 = nullptr;
    TEdit* EditStartNumber = nullptr;
    TStaticText* StaticText2 = nullptr;
    TEdit* EditStep = nullptr;

    TFuzzForm() : TForm(nullptr) {
        Publish("LabelNumber", LabelNumber);
        Publish("PanelCount", PanelCount);
        Publish("PanelCCount", PanelCCount);
        Publish("Timer1", Timer1);
        Publish("PanelStop", PanelStop);
        Publish("StaticText1", StaticText1);
        Publish("EditStartNumber", EditStartNumber);
        Publish("StaticText2", StaticText2);
        Publish("EditStep", EditStep);
        for (const char* name : {"FormCreate", "FormShow", "FormDestroy", "PanelCountClick",
                                 "PanelCCountClick", "PanelStopClick", "Timer1Timer"})
            Publish(name, &TFuzzForm::Notify);
        Publish("EditStartNumberKeyPress", &TFuzzForm::KeyPress);
        Publish("EditStepKeyPress", &TFuzzForm::KeyPress);
        Publish("FormCloseQuery", &TFuzzForm::CloseQuery);
    }

    const char* ClassName() const override { return "TForm1"; }

private:
    void Notify(TObject*) {}
    void KeyPress(TObject*, char&) {}
    void CloseQuery(TObject*, bool&) {}
};

void CheckLine(const EReadError& e, std::string_view text) {
    auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    FUZZ_CHECK(e.Line() >= 1 && e.Line() <= lines);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto copy = std::make_unique<char[]>(size);
    std::copy(data, data + size, copy.get());
    std::string_view text(copy.get(), size);

    TFormObject root;
    try {
        root = ParseForm(text);
    } catch (const EReadError& e) {
        CheckLine(e, text);
        return 0;
    }
    auto* form = new TFuzzForm;
    try {
        ApplyForm(*form, root);
    } catch (const EReadError& e) {
        CheckLine(e, text);
    }
    form->Free();
    return 0;
}
