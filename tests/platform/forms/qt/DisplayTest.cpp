// The display check that keeps Qt's platforms from aborting: which environments it lets
// through and what it says about the others.
#include "platform/forms/qt/Display.h"

#include "tests/platform/forms/qt/DisplayEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

TEST(DisplayTest, SaysWhyNoWindowCanOpen) {
    // Declared before the variables that point to it, so the folder and its sockets are removed
    // last.
    TRuntimeFolder runtime;
    std::string up = runtime.Path() + "/wayland-up";
    struct Case {
        const char* platform;
        const char* display;
        const char* wayland;
        const char* problem;  // null: none
        const char* platforms; // QT_QPA_PLATFORM afterwards
    };
    // A platform given by the user is kept as written; only an unset one becomes "wayland", and
    // only when the compositor answers. With "xcb" alone a working Wayland socket does not help.
    // An unset WAYLAND_DISPLAY means wayland-0, which the folder lacks. The socket may be named
    // relative to the folder or by its full path. The cases with :4711 rely on no X server
    // answering there.
    const std::vector<Case> cases = {
        {"offscreen", nullptr, nullptr, nullptr, "offscreen"},
        {"minimal;xcb", nullptr, nullptr, nullptr, "minimal;xcb"},
        {nullptr, nullptr, nullptr, "cannot open the display: DISPLAY is not set", nullptr},
        {"xcb", nullptr, nullptr, "cannot open the display: DISPLAY is not set", "xcb"},
        {"xcb", nullptr, "wayland-up", "cannot open the display: DISPLAY is not set", "xcb"},
        {nullptr, ":4711", nullptr, "cannot open the display :4711", nullptr},
        // A Wayland session without X: its compositor must answer.
        {nullptr, nullptr, "wayland-up", nullptr, "wayland"},
        {nullptr, nullptr, up.c_str(), nullptr, "wayland"},
        {nullptr, ":4711", "wayland-up", nullptr, "wayland"},
        {nullptr, nullptr, "wayland-gone",
         "cannot open the display: DISPLAY is not set and the Wayland display wayland-gone "
         "does not answer",
         nullptr},
        {nullptr, nullptr, "wayland-file",
         "cannot open the display: DISPLAY is not set and the Wayland display wayland-file "
         "does not answer",
         nullptr},
        {nullptr, nullptr, "no-such-socket",
         "cannot open the display: DISPLAY is not set and the Wayland display no-such-socket "
         "does not answer",
         nullptr},
        {"wayland", nullptr, "wayland-up", nullptr, "wayland"},
        {"wayland:option;xcb", nullptr, "wayland-up", nullptr, "wayland:option;xcb"},
        {"wayland", nullptr, nullptr,
         "cannot open the display: DISPLAY is not set and the Wayland display wayland-0 "
         "does not answer",
         "wayland"},
        {"wayland;xcb", ":4711", "wayland-gone", "cannot open the display :4711", "wayland;xcb"},
    };
    TEnv folder("XDG_RUNTIME_DIR", runtime.Path().c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.platform ? c.platform : "-") + " " +
                     (c.display ? c.display : "-") + " " + (c.wayland ? c.wayland : "-"));
        // A null value clears the variable. The destructors restore all three at the end of each
        // pass, which also undoes what ChooseDisplay writes to QT_QPA_PLATFORM, so no case affects
        // the next.
        TEnv platform("QT_QPA_PLATFORM", c.platform);
        TEnv display("DISPLAY", c.display);
        TEnv wayland("WAYLAND_DISPLAY", c.wayland);
        std::optional<std::string> problem = ChooseDisplay();
        if (c.problem)
            EXPECT_EQ(problem, std::optional<std::string>(c.problem));
        else
            EXPECT_EQ(problem, std::nullopt);
        const char* platforms = std::getenv("QT_QPA_PLATFORM");
        // EXPECT_STREQ accepts null on both sides, which here means that the variable is still
        // unset.
        EXPECT_STREQ(platforms, c.platforms);
    }
}

TEST(DisplayTest, AWaylandNameTooLongForASocketDoesNotAnswer) {
    TEnv platform("QT_QPA_PLATFORM", nullptr);
    TEnv display("DISPLAY", nullptr);
    // 205 characters, more than the 108 bytes a socket address holds for its path on Linux. The
    // name must be refused, not cut short to some other path.
    std::string name = "/tmp/" + std::string(200, 'w');
    TEnv wayland("WAYLAND_DISPLAY", name.c_str());
    EXPECT_NE(ChooseDisplay(), std::nullopt);
    // A failed check must not leave a platform chosen.
    EXPECT_EQ(std::getenv("QT_QPA_PLATFORM"), nullptr);
}

} // namespace
