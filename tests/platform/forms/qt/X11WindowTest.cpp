// The Qt backend on Qt's X11 platform, on the display in $DISPLAY: a window that another client
// destroys ends its form as a close does, even where the form would have refused to close; and
// the display check with an X display that answers.
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/forms/qt/Display.h"
#include "platform/forms/qt/FormPeer.h"
#include "tests/platform/forms/qt/DisplayEnvironment.h"

#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>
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

private:
    xcb_connection_t* connection_;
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
