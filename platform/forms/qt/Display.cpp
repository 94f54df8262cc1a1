// Tries each display itself, the way Qt's platforms would: the X connection for xcb, the
// compositor's socket for wayland.
#include "platform/forms/qt/Display.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool XReachable(const std::string& display) {
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    return !failed;
}

// The compositor's socket as libwayland-client finds it: an absolute name as it is, any other
// in $XDG_RUNTIME_DIR.
std::string WaylandSocket(const std::string& name) {
    if (name.starts_with('/'))
        return name;
    std::string runtime = Env("XDG_RUNTIME_DIR");
    return runtime.empty() ? "" : runtime + "/" + name;
}

bool WaylandReachable(const std::string& name) {
    std::string path = WaylandSocket(name);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

// "wayland;xcb:option" -> {"wayland", "xcb"}
std::vector<std::string> PlatformNames(std::string_view list) {
    std::vector<std::string> names;
    while (!list.empty()) {
        std::string_view entry = list.substr(0, list.find(';'));
        list.remove_prefix(std::min(list.size(), entry.size() + 1));
        entry = entry.substr(0, entry.find(':'));
        if (!entry.empty())
            names.emplace_back(entry);
    }
    return names;
}

bool IsWayland(const std::string& platform) {
    return platform.starts_with("wayland");
}

} // namespace

std::optional<std::string> ChooseDisplay() {
    std::string display = Env("DISPLAY");
    std::string wayland = Env("WAYLAND_DISPLAY");
    bool x = !display.empty() && XReachable(display);

    std::string chosen = Env("QT_QPA_PLATFORM");
    if (chosen.empty()) {
        // Qt aborts when none of the platforms it tries answers: it is given only those that do.
        bool w = !wayland.empty() && WaylandReachable(wayland);
        if (w || x) {
            bool waylandFirst = w && (!x || Env("XDG_SESSION_TYPE") == "wayland");
            std::string platforms = waylandFirst ? (x ? "wayland;xcb" : "wayland")
                                                 : (w ? "xcb;wayland" : "xcb");
            setenv("QT_QPA_PLATFORM", platforms.c_str(), 1);
            return std::nullopt;
        }
    } else {
        bool triesWayland = false;
        for (const std::string& name : PlatformNames(chosen)) {
            if (name != "xcb" && !IsWayland(name))
                return std::nullopt; // offscreen, vnc...: Qt's own business
            triesWayland = triesWayland || IsWayland(name);
            if (name == "xcb" && x)
                return std::nullopt;
        }
        // Asked for by name, Wayland has libwayland's default socket.
        if (triesWayland && wayland.empty())
            wayland = "wayland-0";
        if (triesWayland && WaylandReachable(wayland))
            return std::nullopt;
        if (!triesWayland)
            wayland.clear();
    }
    if (!display.empty())
        return "cannot open the display " + display;
    if (!wayland.empty())
        return "cannot open the display: DISPLAY is not set and the Wayland display " + wayland +
               " does not answer";
    return "cannot open the display: DISPLAY is not set";
}
