// The X server as the window benchmark sees it from outside the measured program: the top-level
// windows that appear, the damage done to them (DAMAGE), and clicks sent as a user's (XTEST).
#pragma once

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

class TXServer {
public:
    // Connects to $DISPLAY; throws std::runtime_error if it cannot or lacks DAMAGE or XTEST, and
    // whenever the display is lost.
    TXServer();
    ~TXServer();
    TXServer(const TXServer&) = delete;
    TXServer& operator=(const TXServer&) = delete;

    struct TPainted {
        xcb_window_t window;
        std::int64_t ns; // CLOCK_MONOTONIC when the last unpainted part of it was damaged
    };
    // Waits for the first top-level window created since the last Forget() to be damaged over
    // its whole area: the moment the program has drawn all of it.
    std::optional<TPainted> WaitForPaintedWindow(int timeoutMs);
    // Handles the server's events for a while, so that none pile up.
    void Pump(int ms);
    // Forgets the windows seen so far and any window found painted.
    void Forget();

    // From now on, notes the time of every damage report that meets `area` of `window`.
    void WatchArea(xcb_window_t window, xcb_rectangle_t area);
    const std::vector<std::int64_t>& AreaDamagedNs() const { return areaDamagedNs_; }

    // Moves the pointer to (x, y) in the window, then clicks the left button there. Returns the
    // time just before the press and release were handed to the server: the click.
    std::int64_t Click(xcb_window_t window, int x, int y);

private:
    struct TWindow {
        int width = 0, height = 0;
        std::vector<std::uint8_t> damaged; // one byte a pixel
        long undamaged = 0;
    };
    void Wait(int ms);
    void Handle(const xcb_generic_event_t& event);
    void Damaged(const xcb_damage_notify_event_t& event);

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    std::uint8_t damageNotify_ = 0;
    std::map<xcb_window_t, TWindow> windows_;
    std::optional<TPainted> painted_;
    xcb_window_t watched_ = 0;
    xcb_rectangle_t area_{};
    std::vector<std::int64_t> areaDamagedNs_;
};
