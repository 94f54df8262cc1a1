// Whether Qt's X11 platform will find a display: without one Qt aborts, so the program asks first.
#pragma once

#include <optional>
#include <string>

// Why no window can open (one line), or nothing when it can or another Qt platform is chosen.
std::optional<std::string> DisplayProblem();
