// The Qt backend on Qt's real Wayland platform, in a weston of the test's own (headless
// backend): the window keeps its fixed size there, and a click and the compositor's close
// request reach the form as they do on X.
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/forms/Panel.h"
#include "platform/forms/qt/FormPeer.h"
#include "platform/forms/qt/WidgetPeer.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace {

const char* const kSocket = "lintuvo-test";

bool Answers(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

// Runs `step`; a step that has not returned after `limit` ends the test program with a message,
// rather than leaving it to hang until the test runner's timeout.
void WithinOrEnd(const char* what, std::chrono::seconds limit, const std::function<void()>& step) {
    std::mutex mutex;
    std::condition_variable returned;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!returned.wait_for(lock, limit, [&] { return done; })) {
            std::fprintf(stderr, "%s did not return in %lld s\n", what,
                         static_cast<long long>(limit.count()));
            std::_Exit(1);
        }
    });
    step();
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    returned.notify_one();
    watchdog.join();
}

// The keeper's side: starts weston, waits for the test program to end (the pipe's other end
// closes with it), then ends weston: SIGTERM, and SIGKILL for it and the clients it started if it
// has not ended within a while. It ends at once, and so the test program's wait, if weston does.
[[noreturn]] void KeepWeston(const std::string& runtime, int testProgramAlive) {
    setpgid(0, 0);
    int log = open((runtime + "/weston.log").c_str(), O_WRONLY | O_CREAT, 0600);
    dup2(log, 1);
    dup2(log, 2);
    pid_t weston = fork();
    if (weston == 0) {
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        std::string socketArg = std::string("--socket=") + kSocket;
        execlp("weston", "weston", "--backend=headless-backend.so", "--use-pixman",
               "--no-config", "--idle-time=0", socketArg.c_str(), nullptr);
        _exit(127);
    }
    std::error_code ignored;
    pollfd alive{testProgramAlive, POLLIN, 0};
    while (weston > 0 && waitpid(weston, nullptr, WNOHANG) == 0) {
        if (poll(&alive, 1, 100) == 1) {
            kill(weston, SIGTERM);
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (waitpid(weston, nullptr, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() >= deadline) {
                    std::fprintf(stderr, "weston did not end on SIGTERM: killed\n");
                    std::filesystem::remove_all(runtime, ignored);
                    kill(-getpid(), SIGKILL); // the keeper too, its work done
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            break;
        }
    }
    std::filesystem::remove_all(runtime, ignored);
    _exit(0);
}

// Weston on its own runtime folder, for the whole test program and a little beyond: on Wayland
// the form layer keeps its connection until the process ends, and Qt's Wayland platform ends the
// process when its compositor goes. A keeper process ends weston once the test program is gone.
class WestonEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        char pattern[] = "/tmp/lintuvo-weston-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        runtime_ = pattern;
        int alive[2];
        ASSERT_EQ(pipe2(alive, O_CLOEXEC), 0);
        pid_ = fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            close(alive[1]);
            KeepWeston(runtime_, alive[0]);
        }
        close(alive[0]);
        // Left open: it closes as the test program ends, and that ends weston.
        alive_ = alive[1];
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!Answers(runtime_ + "/" + kSocket)) {
            ASSERT_EQ(waitpid(pid_, nullptr, WNOHANG), 0) << "weston ended at start";
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "weston did not start";
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        setenv("WAYLAND_DISPLAY", kSocket, 1);
        setenv("QT_QPA_PLATFORM", "wayland", 1);
        unsetenv("DISPLAY");
    }

    void TearDown() override {
        // Generous: the form layer's end must not hang, but a busy machine may be slow.
        WithinOrEnd("Application.Finalize", std::chrono::seconds(60),
                    [] { Application.Finalize(); });
    }

private:
    std::string runtime_;
    pid_t pid_ = -1;
    int alive_ = -1;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new WestonEnvironment);

struct WaylandWindowTest : ::testing::Test {
    TForm* form = nullptr;
    QWidget* window = nullptr;

    void SetUp() override {
        Application.Initialize();
        form = new TForm(&Application);
        form->SetCaption("Dorimbo");
        form->SetBorder(TFormBorderStyle::bsSingle, {true, true, false});
        form->SetPosition(TPosition::poScreenCenter);
        form->SetClientSize(792, 550);
        window = dynamic_cast<FormPeer&>(*form->Peer()).Widget();
    }
    void TearDown() override {
        if (form != nullptr)
            form->Free();
    }

    void ShowAndWait() {
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 20000));
    }
};

TEST_F(WaylandWindowTest, TheWindowOpensOnWaylandAtItsFixedSize) {
    ShowAndWait();
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland"));
    QWindow* native = window->windowHandle();
    EXPECT_EQ(native->minimumSize(), QSize(792, 550));
    EXPECT_EQ(native->maximumSize(), QSize(792, 550));
    EXPECT_EQ(native->size(), QSize(792, 550));
    EXPECT_FALSE(native->flags() & Qt::WindowMaximizeButtonHint);
}

// Qt's own title bar on Wayland has a maximise button whatever the window's hints: a window of
// fixed size leaves the maximised state as soon as it gets it.
TEST_F(WaylandWindowTest, AFixedSizeWindowDoesNotStayMaximised) {
    ShowAndWait();
    QWindow* native = window->windowHandle();
    native->setWindowStates(Qt::WindowMaximized); // what that button does
    EXPECT_TRUE(QTest::qWaitFor(
        [native] { return !(native->windowStates() & Qt::WindowMaximized); }, 10000));
    QTest::qWait(100);
    EXPECT_FALSE(native->windowStates() & Qt::WindowMaximized);
    EXPECT_EQ(native->size(), QSize(792, 550));
}

TEST_F(WaylandWindowTest, AClickAndTheCompositorsCloseRequestReachTheForm) {
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 381, 264, 169);
    int clicks = 0;
    panel->OnClick = [&](TObject*) { ++clicks; };
    int queries = 0;
    form->OnCloseQuery = [&](TObject*, bool&) { ++queries; };
    ShowAndWait();

    QWidget* panelWidget = dynamic_cast<WidgetPeer&>(*panel->Peer()).Widget();
    QTest::mouseClick(panelWidget, Qt::LeftButton, {}, QPoint(132, 84));
    EXPECT_EQ(clicks, 1);

    // What the platform delivers for xdg_toplevel.close.
    QCloseEvent request;
    QCoreApplication::sendEvent(window->windowHandle(), &request);
    EXPECT_EQ(queries, 1);
    EXPECT_FALSE(form->Showing());
    EXPECT_FALSE(window->isVisible());
}

// The end of a program: Finalize after a window was shown returns (Qt's own Wayland teardown could
// hang in it), and the backend starts again after it, on Wayland still. Several rounds, since
// that hang came by chance.
TEST_F(WaylandWindowTest, TheBackendEndsAfterAWindowAndStartsAgain) {
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        ShowAndWait();
        WithinOrEnd("Application.Finalize", std::chrono::seconds(60),
                    [] { Application.Finalize(); });
        form = nullptr;
        EXPECT_FALSE(Application.Initialized());
        SetUp();
        ASSERT_TRUE(Application.Initialized());
        EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland"));
    }
    ShowAndWait();
    EXPECT_EQ(window->windowHandle()->size(), QSize(792, 550));
}

} // namespace
