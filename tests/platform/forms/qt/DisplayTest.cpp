// The display check that keeps Qt's X11 platform from aborting: which environments it lets
// through and what it says about the others.
#include "platform/forms/qt/Display.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// Sets or clears a variable for the life of the object.
class TEnv {
public:
    TEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~TEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DisplayTest, SaysWhyNoWindowCanOpen) {
    struct Case {
        const char* platform;
        const char* display;
        const char* wayland;
        const char* problem; // null: none
    };
    const std::vector<Case> cases = {
        {"offscreen", nullptr, nullptr, nullptr},
        {"wayland", nullptr, nullptr, nullptr},
        {nullptr, nullptr, nullptr, "cannot open the display: DISPLAY is not set"},
        {"xcb", nullptr, nullptr, "cannot open the display: DISPLAY is not set"},
        {"xcb", nullptr, "wayland-0", "cannot open the display: DISPLAY is not set"},
        {nullptr, nullptr, "wayland-0", nullptr},
        {nullptr, ":4711", nullptr, "cannot open the display :4711"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.platform ? c.platform : "-") + " " +
                     (c.display ? c.display : "-") + " " + (c.wayland ? c.wayland : "-"));
        TEnv platform("QT_QPA_PLATFORM", c.platform);
        TEnv display("DISPLAY", c.display);
        TEnv wayland("WAYLAND_DISPLAY", c.wayland);
        std::optional<std::string> problem = DisplayProblem();
        if (c.problem)
            EXPECT_EQ(problem, std::optional<std::string>(c.problem));
        else
            EXPECT_EQ(problem, std::nullopt);
    }
}

} // namespace
