// The application in a page: the browser's event loop is the message loop, and it is never
// blocked. Run returns to the browser with the runtime kept alive.
#pragma once

#include "platform/forms/Application.h"

#include <memory>

std::unique_ptr<IApplicationPeer> CreateWebApplicationPeer(TApplication& application);
