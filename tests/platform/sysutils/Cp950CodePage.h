// The build's code page 950 conversion against the whole code page, as Python's cp950 codec has
// it (the fixture that make_cp950_fixture.py writes): for the tests under node and in browsers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Every code read, and every character of the basic plane written, that differs from the
// fixture: a line each. One line only when the fixture itself is not one.
std::vector<std::string> Cp950Differences(std::string_view fixture);
