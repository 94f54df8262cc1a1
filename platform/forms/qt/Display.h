// Whether a Qt platform will find a display: without one Qt aborts, so the program asks first.
#pragma once

#include <optional>
#include <string>

// Why no window can open (one line), or nothing when it can or another Qt platform is chosen.
// When QT_QPA_PLATFORM is unset it is set to the platforms whose display answered, in the
// session's order, so that Qt tries only those.
std::optional<std::string> ChooseDisplay();
