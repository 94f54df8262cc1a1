// The Win32 backend's factory: a peer of the right kind for each component.
#include "platform/forms/Backend.h"

#include "platform/forms/Edit.h"
#include "platform/forms/Form.h"
#include "platform/forms/Screen.h"
#include "platform/forms/win32/ApplicationPeer.h"
#include "platform/forms/win32/EditPeer.h"
#include "platform/forms/win32/FormPeer.h"
#include "platform/forms/win32/ImeSource.h"
#include "platform/forms/win32/LabelPeer.h"
#include "platform/forms/win32/PanelPeer.h"
#include "platform/forms/win32/StaticTextPeer.h"
#include "platform/forms/win32/TimerPeer.h"

// Chooses the concrete Win32 class behind each peer interface, so that callers hold only interface
// pointers and own what they get. Form, timer and input method peers are built directly, the
// application's through its own factory. Controls take a further step: their parent must prove to
// be a Win32 container before the kind selects a class.
std::unique_ptr<IApplicationPeer> CreateApplicationPeer(TApplication& application) {
    return CreateWin32ApplicationPeer(application);
}

std::unique_ptr<IFormPeer> CreateFormPeer(TForm& form) {
    return std::make_unique<TWin32FormPeer>(form);
}

std::unique_ptr<IControlPeer> CreateControlPeer(TControl& control, TControlKind kind,
                                                IControlPeer& parent) {
    // A cast across to a separate base class: it succeeds only if the parent's object is also a
    // container. An edit box's peer is not one, so it gives null and the call throws.
    auto* container = dynamic_cast<TWin32Container*>(&parent);
    if (!container)
        throw Exception("a " + std::string(control.ClassName()) +
                        " needs a form or a panel as parent");
    switch (kind) {
    case TControlKind::Label:
        return std::make_unique<TWin32LabelPeer>(control, *container);
    case TControlKind::Panel:
        return std::make_unique<TWin32PanelPeer>(control, *container);
    case TControlKind::StaticText:
        return std::make_unique<TWin32StaticTextPeer>(control, *container);
    case TControlKind::Edit:
        // Unchecked downcast: this kind may only be passed together with a TEdit.
        return std::make_unique<TWin32EditPeer>(static_cast<TEdit&>(control), *container);
    }
    throw Exception("unknown kind of control");
}

std::unique_ptr<ITimerPeer> CreateTimerPeer(TTimer& timer) {
    return std::make_unique<TWin32TimerPeer>(timer);
}

std::unique_ptr<IImeSource> CreateImeSource() {
    return std::make_unique<TWin32ImeSource>(SystemKeyboardLayouts());
}
