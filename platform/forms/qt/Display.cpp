// Tries the X connection itself, the way Qt's xcb platform would.
#include "platform/forms/qt/Display.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <string_view>

std::optional<std::string> DisplayProblem() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform && !std::string_view(platform).starts_with("xcb"))
        return std::nullopt; // offscreen, wayland...: Qt's own business
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if (!platform && wayland && *wayland)
            return std::nullopt;
        return "cannot open the display: DISPLAY is not set";
    }
    xcb_connection_t* connection = xcb_connect(display, nullptr);
    bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    if (failed)
        return std::string("cannot open the display ") + display;
    return std::nullopt;
}
