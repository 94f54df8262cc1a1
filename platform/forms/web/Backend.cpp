// The web backend's factory: a peer of the right kind for each component.
#include "platform/forms/Backend.h"

#include "platform/forms/Edit.h"
#include "platform/forms/Exception.h"
#include "platform/forms/web/ApplicationPeer.h"
#include "platform/forms/web/EditPeer.h"
#include "platform/forms/web/FormPeer.h"
#include "platform/forms/web/ImeSource.h"
#include "platform/forms/web/LabelPeer.h"
#include "platform/forms/web/PanelPeer.h"
#include "platform/forms/web/StaticTextPeer.h"
#include "platform/forms/web/TimerPeer.h"

std::unique_ptr<IApplicationPeer> CreateApplicationPeer(TApplication& application) {
    return CreateWebApplicationPeer(application);
}

std::unique_ptr<IFormPeer> CreateFormPeer(TForm& form) {
    return std::make_unique<TWebFormPeer>(form);
}

std::unique_ptr<IControlPeer> CreateControlPeer(TControl& control, TControlKind kind,
                                                IControlPeer& parent) {
    auto* container = dynamic_cast<TWebContainer*>(&parent);
    if (!container)
        throw Exception("a " + std::string(control.ClassName()) +
                        " needs a form or a panel as parent");
    switch (kind) {
    case TControlKind::Label:
        return std::make_unique<TWebLabelPeer>(control, *container);
    case TControlKind::Panel:
        return std::make_unique<TWebPanelPeer>(control, *container);
    case TControlKind::StaticText:
        return std::make_unique<TWebStaticTextPeer>(control, *container);
    case TControlKind::Edit:
        return std::make_unique<TWebEditPeer>(static_cast<TEdit&>(control), *container);
    }
    throw Exception("unknown kind of control");
}

std::unique_ptr<ITimerPeer> CreateTimerPeer(TTimer& timer) {
    return std::make_unique<TWebTimerPeer>(timer);
}

std::unique_ptr<IImeSource> CreateImeSource() {
    return std::make_unique<TWebImeSource>();
}
