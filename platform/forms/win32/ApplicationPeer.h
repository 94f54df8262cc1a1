// The application's side in Win32: a zero-size window that carries the program's task bar button
// under Application.Title and owns the forms, the message loop, and the error box.
#pragma once

#include "platform/forms/Application.h"
#include "platform/forms/Peers.h"

#include "platform/Windows.h"

#include <memory>

std::unique_ptr<IApplicationPeer> CreateWin32ApplicationPeer(TApplication& application);

// The application's window, or null while there is no application peer.
HWND ApplicationWindow();
