// The Qt backend's factory.
#include "platform/forms/Backend.h"

#include "platform/forms/Edit.h"
#include "platform/forms/qt/ApplicationPeer.h"
#include "platform/forms/qt/EditPeer.h"
#include "platform/forms/qt/FormPeer.h"
#include "platform/forms/qt/ImeSource.h"
#include "platform/forms/qt/LabelPeer.h"
#include "platform/forms/qt/PanelPeer.h"
#include "platform/forms/qt/TimerPeer.h"

#include <cstdio>

// Makes the Qt object behind each object of the form layer and hands it over as a unique_ptr to
// its interface, so the caller owns it. A control's peer needs its parent's peer first, since the
// parent's widget goes into its constructor.
std::unique_ptr<IApplicationPeer> CreateApplicationPeer(TApplication&) {
    return std::make_unique<ApplicationPeer>();
}

std::unique_ptr<IFormPeer> CreateFormPeer(TForm& form) {
    return std::make_unique<FormPeer>(form);
}

std::unique_ptr<IControlPeer> CreateControlPeer(TControl& control, TControlKind kind,
                                                IControlPeer& parent) {
    QWidget* parentWidget = ParentWidget(parent);
    switch (kind) {
    case TControlKind::Panel:
        return std::make_unique<PanelPeer>(control, parentWidget);
    case TControlKind::Edit:
        // The cast is unchecked: kind Edit must come only with a control that really is a TEdit.
        return std::make_unique<EditPeer>(static_cast<TEdit&>(control), parentWidget);
    // Both kinds share the label peer built after the switch, where a value outside the listed
    // kinds would end up too.
    case TControlKind::Label:
    case TControlKind::StaticText:
        break;
    }
    return std::make_unique<LabelPeer>(control, parentWidget);
}

std::unique_ptr<ITimerPeer> CreateTimerPeer(TTimer& timer) {
    return std::make_unique<TimerPeer>(timer);
}

std::unique_ptr<IImeSource> CreateImeSource() {
    return std::make_unique<ImeSource>();
}

void ShowErrorWithoutApplication(const std::string&, const std::string& message) {
    // No QApplication, no box: standard error, which a program started from a terminal has.
    std::fprintf(stderr, "%s\n", message.c_str());
}
