// The backend's factory: each backend folder (qt/, win32/) defines these once, in Backend.cpp.
// Its CMakeLists.txt adds its sources to lintuvo_forms and defines the CMake function
// lintuvo_add_form_resource(<target> <form class> <file>) that builds a description into the
// program (see FormDescription.h).
#pragma once

#include "platform/forms/Peers.h"

#include <memory>
#include <string>

class TApplication;
class TControl;
class TForm;
class TTimer;
class IImeSource;

// Called once, by Application.Initialize; may throw Exception when no user interface can start.
std::unique_ptr<IApplicationPeer> CreateApplicationPeer(TApplication& application);
std::unique_ptr<IFormPeer> CreateFormPeer(TForm& form);
// `control` is a TLabel, TPanel, TStaticText or TEdit as `kind` says; `parent` is its parent's
// peer.
std::unique_ptr<IControlPeer> CreateControlPeer(TControl& control, TControlKind kind,
                                                IControlPeer& parent);
std::unique_ptr<ITimerPeer> CreateTimerPeer(TTimer& timer);
// The system's installed input methods (Screen.Imes' source).
std::unique_ptr<IImeSource> CreateImeSource();
// Shows an error while there is no application peer (before Initialize, or when it failed).
void ShowErrorWithoutApplication(const std::string& title, const std::string& message);
