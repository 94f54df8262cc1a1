// The Qt backend on Qt's X11 platform, on the display in $DISPLAY: a window that another client
// destroys ends its form as a close does, even where the form would have refused to close; a timer
// enabled by a real click counts from the X server's stamp of it; and the display check with an
// X display that answers.
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/forms/InputEventTime.h"
#include "platform/forms/Panel.h"
#include "platform/forms/Timer.h"
#include "platform/forms/qt/Display.h"
#include "platform/forms/qt/EventTime.h"
#include "platform/forms/qt/FormPeer.h"
#include "platform/forms/qt/TimerPeer.h"
#include "platform/forms/qt/WidgetPeer.h"
#include "tests/platform/forms/qt/DisplayEnvironment.h"

#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Another client on the same display, as xdotool or xkill is.
class TOtherClient {
public:
    TOtherClient() : connection_(xcb_connect(nullptr, nullptr)) {}
    ~TOtherClient() { xcb_disconnect(connection_); }

    // Returns once the server has done it.
    void Destroy(xcb_window_t window) {
        xcb_destroy_window(connection_, window);
        free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }
    xcb_window_t CreateWindow() {
        xcb_window_t window = xcb_generate_id(connection_);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 10, 10,
                          0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_flush(connection_);
        return window;
    }

    // The server's time now, as it stamps events: a property changed on a window of this client's
    // comes back in a PropertyNotify that carries it.
    xcb_timestamp_t ServerTime() {
        if (!own_) {
            own_ = CreateWindow();
            const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(connection_, own_, XCB_CW_EVENT_MASK, &mask);
        }
        xcb_change_property(connection_, XCB_PROP_MODE_APPEND, own_, XCB_ATOM_WM_NAME,
                            XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(connection_);
        while (xcb_generic_event_t* event = xcb_wait_for_event(connection_)) {
            const bool property = (event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY;
            const xcb_timestamp_t time =
                reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
            free(event);
            if (property)
                return time;
        }
        ADD_FAILURE() << "the display is gone";
        return 0;
    }

    // A left click at (x, y) of the window through XTEST, as a hand's; returns once the server has
    // handled it, so that it has stamped both events.
    void Click(xcb_window_t window, int x, int y) {
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
            connection_,
            xcb_translate_coordinates(connection_, window, screen->root,
                                      static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)),
            nullptr);
        ASSERT_NE(at, nullptr);
        xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, screen->root,
                            at->dst_x, at->dst_y, 0);
        free(at);
        xcb_test_fake_input(connection_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, screen->root, 0, 0,
                            0);
        xcb_test_fake_input(connection_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, screen->root, 0,
                            0, 0);
        free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t own_ = 0;
};

struct X11WindowTest : ::testing::Test {
    TForm* form = nullptr;
    QWidget* window = nullptr;
    int queries = 0;
    bool allow = true;

    void SetUp() override {
        Application.Initialize();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        form = new TForm(&Application);
        form->SetClientSize(300, 200);
        form->OnCloseQuery = [this](TObject*, bool& canClose) {
            ++queries;
            canClose = allow;
        };
        window = dynamic_cast<FormPeer&>(*form->Peer()).Widget();
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 20000));
    }
    void TearDown() override { form->Free(); }
};

TEST_F(X11WindowTest, ADestroyedWindowClosesItsForm) {
    TOtherClient().Destroy(static_cast<xcb_window_t>(window->winId()));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !form->Showing(); }, 10000));
    EXPECT_EQ(queries, 1);
}

TEST_F(X11WindowTest, ADestroyedWindowEndsItsFormEvenWhenTheCloseIsRefused) {
    allow = false;
    TOtherClient().Destroy(static_cast<xcb_window_t>(window->winId()));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !form->Showing(); }, 10000));
    EXPECT_EQ(queries, 1);
}

TEST_F(X11WindowTest, AnotherWindowDestroyedLeavesTheFormOpen) {
    TOtherClient other;
    other.Destroy(other.CreateWindow());
    // Time enough for the notice to arrive, were it taken for the form's.
    QTest::qWait(200);
    EXPECT_TRUE(form->Showing());
    EXPECT_EQ(queries, 0);
}

// The click's own moment, not its handler's: the loop is held up after the server has stamped
// the click, and the timer's grid still starts at the stamp, which lies between the server's time
// just before the click and the moment the click was handled.
TEST_F(X11WindowTest, ATimerEnabledByAClickCountsFromTheServersStampOfIt) {
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 300, 200);
    TTimer timer(nullptr);
    timer.SetEnabled(false);
    timer.SetInterval(1500);
    auto owned = std::make_unique<TimerPeer>(timer);
    TimerPeer& peer = *owned;
    timer.SetPeer(std::move(owned));
    double enabledAt = 0;
    panel->OnClick = [&](TObject*) {
        enabledAt = MonotonicNowMs();
        timer.SetEnabled(true);
    };
    QTest::qWait(100); // the panel shown and mapped
    QWidget* panelWidget = dynamic_cast<WidgetPeer&>(*panel->Peer()).Widget();

    TOtherClient other;
    // The server's time first, then the clock: read the other way round, the server's could lie
    // a millisecond ahead and be taken for one a wrap ago.
    const xcb_timestamp_t serverBefore = other.ServerTime();
    const double now = std::floor(MonotonicNowMs());
    const double before =
        StampTime(serverBefore, static_cast<std::uint32_t>(static_cast<std::uint64_t>(now)), now);
    ASSERT_LE(std::abs(before - now), 1000.0)
        << "the X server's time is not CLOCK_MONOTONIC in milliseconds";
    other.Click(static_cast<xcb_window_t>(panelWidget->winId()), 150, 100);
    const double handledByServer = MonotonicNowMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    ASSERT_TRUE(QTest::qWaitFor([&] { return timer.Running(); }, 10000));

    EXPECT_GE(enabledAt, handledByServer + 60);
    EXPECT_GE(peer.Grid().StartTime(), before);
    EXPECT_LE(peer.Grid().StartTime(), handledByServer);
    EXPECT_EQ(peer.Grid().StartTime(), std::floor(peer.Grid().StartTime())) << "the stamp itself";
    EXPECT_EQ(peer.Grid().Deadline(), peer.Grid().StartTime() + 1500);
    EXPECT_FALSE(TInputEventScope::Current()) << "the click's dispatch is over";
}

// With both displays answering, Qt gets both, the session's own first.
TEST(X11DisplayTest, BothDisplaysGoToQtInTheSessionsOrder) {
    TRuntimeFolder runtime;
    struct Case {
        const char* platform;
        const char* wayland;
        const char* session;
        const char* platforms; // QT_QPA_PLATFORM afterwards
    };
    const std::vector<Case> cases = {
        {nullptr, nullptr, nullptr, "xcb"},
        {nullptr, "wayland-up", nullptr, "xcb;wayland"},
        {nullptr, "wayland-up", "x11", "xcb;wayland"},
        {nullptr, "wayland-up", "wayland", "wayland;xcb"},
        {nullptr, "wayland-gone", "wayland", "xcb"},
        {"xcb", "wayland-up", "wayland", "xcb"},
        {"wayland;xcb", "wayland-gone", nullptr, "wayland;xcb"},
    };
    TEnv folder("XDG_RUNTIME_DIR", runtime.Path().c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.platform ? c.platform : "-") + " " +
                     (c.wayland ? c.wayland : "-") + " " + (c.session ? c.session : "-"));
        TEnv platform("QT_QPA_PLATFORM", c.platform);
        TEnv wayland("WAYLAND_DISPLAY", c.wayland);
        TEnv session("XDG_SESSION_TYPE", c.session);
        EXPECT_EQ(ChooseDisplay(), std::nullopt);
        EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), c.platforms);
    }
}

} // namespace
