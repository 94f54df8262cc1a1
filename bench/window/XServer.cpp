// Windows, damage and clicks through xcb, with the DAMAGE and XTEST extensions.
#include "bench/window/XServer.h"

#include "bench/window/Clock.h"

#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace {

// Windows smaller than this are Qt's own unseen ones (client leader, clipboard), never drawn on.
constexpr int kSmallestWindow = 100;

[[noreturn]] void Fail(const char* what) {
    throw std::runtime_error(what);
}

} // namespace

// The connection comes first, then the extension checks, then the root's event mask, since each
// step uses what the one before it set up.
TXServer::TXServer() {
    connection_ = xcb_connect(nullptr, nullptr);
    // xcb_connect never returns null, so failure shows only through this call.
    if (xcb_connection_has_error(connection_))
        Fail("cannot reach the X display (run it under scripts/with-xvfb)");
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;

    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection_, &xcb_damage_id);
    const xcb_query_extension_reply_t* test = xcb_get_extension_data(connection_, &xcb_test_id);
    if (damage == nullptr || !damage->present || test == nullptr || !test->present)
        Fail("the X server lacks the DAMAGE or XTEST extension");
    // The server assigns extension event codes at run time, so Handle compares against this stored
    // sum instead of a constant.
    damageNotify_ = static_cast<std::uint8_t>(damage->first_event + XCB_DAMAGE_NOTIFY);
    // The extension answers only once its version has been asked.
    free(xcb_damage_query_version_reply(connection_, xcb_damage_query_version(connection_, 1, 1),
                                        nullptr));

    // This mask on the root reports the creation and destruction of its direct children, which is
    // what fills and empties windows_.
    const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &events);
    xcb_flush(connection_);
}

TXServer::~TXServer() {
    xcb_disconnect(connection_);
}

void TXServer::Forget() {
    // Drains events already queued first, or a creation from before this call would re-enter
    // windows_ after the clear.
    Pump(0);
    windows_.clear();
    painted_.reset();
    watched_ = 0;
    areaDamagedNs_.clear();
}

// Sleeps until input arrives or ms runs out, then handles everything queued. It may return early,
// so Pump and WaitForPaintedWindow loop on the clock.
void TXServer::Wait(int ms) {
    pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
    poll(&fd, 1, ms);
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        Handle(*event);
        // xcb hands over each event as a malloc'd block the caller must free.
        free(event);
    }
    if (xcb_connection_has_error(connection_))
        Fail("lost the X display");
}

void TXServer::Pump(int ms) {
    const std::int64_t end = NowNs() + std::int64_t{ms} * 1'000'000;
    // The body runs before the test, so Pump(0) still drains the queue once.
    do
        Wait(static_cast<int>(std::max<std::int64_t>(0, (end - NowNs()) / 1'000'000)));
    while (NowNs() < end);
}

std::optional<TXServer::TPainted> TXServer::WaitForPaintedWindow(int timeoutMs) {
    const std::int64_t end = NowNs() + std::int64_t{timeoutMs} * 1'000'000;
    // The floor of 1 ms keeps a remainder such as 0.4 ms from truncating to 0 and spinning. A
    // window already found returns at once.
    while (!painted_ && NowNs() < end)
        Wait(static_cast<int>(std::max<std::int64_t>(1, (end - NowNs()) / 1'000'000)));
    return painted_;
}

void TXServer::Handle(const xcb_generic_event_t& event) {
    // The top bit marks events sent by another client; masking it turns 0x90 into 0x10, so both
    // kinds match.
    const std::uint8_t type = event.response_type & 0x7F;
    if (type == XCB_CREATE_NOTIFY) {
        const auto& created = reinterpret_cast<const xcb_create_notify_event_t&>(event);
        if (created.parent != root_)
            return;
        // Watched from its creation, before it can be mapped and drawn.
        xcb_damage_create(connection_, xcb_generate_id(connection_), created.window,
                          XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        xcb_flush(connection_);
        // Inserts an entry of size 0 by 0; the first damage report supplies the real size.
        windows_[created.window];
    } else if (type == XCB_DESTROY_NOTIFY) {
        windows_.erase(reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window);
    } else if (type == damageNotify_) {
        Damaged(reinterpret_cast<const xcb_damage_notify_event_t&>(event));
    }
}

void TXServer::WatchArea(xcb_window_t window, xcb_rectangle_t area) {
    watched_ = window;
    area_ = area;
    areaDamagedNs_.clear();
}

// Area times are noted for every report, while coverage is tracked only for known windows and only
// until painted_ is set.
void TXServer::Damaged(const xcb_damage_notify_event_t& event) {
    // Edges are half-open: an area at x 10 with width 20 ends before 30, so damage starting at 30
    // misses it.
    if (event.drawable == watched_ && event.area.x < area_.x + area_.width &&
        area_.x < event.area.x + event.area.width && event.area.y < area_.y + area_.height &&
        area_.y < event.area.y + event.area.height)
        areaDamagedNs_.push_back(NowNs());
    const auto found = windows_.find(event.drawable);
    if (found == windows_.end() || painted_)
        return;
    TWindow& window = found->second;
    // A first report or a resize starts coverage afresh, with every pixel counted as undamaged.
    if (window.width != event.geometry.width || window.height != event.geometry.height) {
        window.width = event.geometry.width;
        window.height = event.geometry.height;
        window.damaged.assign(static_cast<size_t>(window.width) * window.height, 0);
        window.undamaged = static_cast<long>(window.damaged.size());
    }
    // Clips to the window so the row writes stay in bounds: x -5 with width 20 marks columns 0 to
    // 14.
    const int left = std::max(0, int{event.area.x});
    const int top = std::max(0, int{event.area.y});
    const int right = std::min(window.width, event.area.x + event.area.width);
    const int bottom = std::min(window.height, event.area.y + event.area.height);
    for (int y = top; y < bottom; ++y) {
        std::uint8_t* row = window.damaged.data() + static_cast<size_t>(y) * window.width;
        for (int x = left; x < right; ++x) {
            // Counts a pixel only on its first marking, so overlapping reports don't lower the
            // total twice; this must precede the write.
            window.undamaged -= row[x] == 0;
            row[x] = 1;
        }
    }
    if (window.undamaged == 0 && window.width >= kSmallestWindow &&
        window.height >= kSmallestWindow)
        painted_ = TPainted{event.drawable, NowNs()};
}

std::int64_t TXServer::Click(xcb_window_t window, int x, int y) {
    // Fake motion takes root coordinates, so the window's own are translated through a round trip
    // to the server.
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
        connection_,
        xcb_translate_coordinates(connection_, window, root_, static_cast<std::int16_t>(x),
                                  static_cast<std::int16_t>(y)),
        nullptr);
    if (at == nullptr)
        Fail("the window to click is gone");
    xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, at->dst_x,
                        at->dst_y, 0);
    free(at);
    xcb_flush(connection_);
    Pump(100); // the pointer's arrival is handled before the click, as a hand's would be
    // Read before the press is queued, so damage it causes gets a time no earlier than this.
    const std::int64_t clicked = NowNs();
    xcb_test_fake_input(connection_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, root_, 0, 0, 0);
    xcb_test_fake_input(connection_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, root_, 0, 0, 0);
    // Without this flush the press could sit in xcb's output buffer while the caller waits for its
    // effect.
    xcb_flush(connection_);
    return clicked;
}
