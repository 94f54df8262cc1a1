// A program for tests in the browser: the web build's code page 950 conversion, compared in the
// engine itself with the whole code page as Python's cp950 codec has it (the page hands over
// the fixture, Module.cp950Fixture).
#include "tests/platform/sysutils/Cp950CodePage.h"

#include <emscripten/emscripten.h>

#include <string>

// Copies the page's fixture into `into`, which has room for all of it.
EM_JS(void, lintuvo_host_fixture, (char* into), { HEAPU8.set(Module['cp950Fixture'], into); });

// Hands a difference to the page, in Module.cp950Differences.
EM_JS(void, lintuvo_host_difference, (const char* line),
      { Module['cp950Differences'].push(UTF8ToString(line)); });

extern "C" {

// The number of differences from the fixture of `size` bytes; the first few go to the page.
EMSCRIPTEN_KEEPALIVE int cp950_check(int size) {
    std::string fixture(static_cast<std::size_t>(size), '\0');
    lintuvo_host_fixture(fixture.data());
    const auto differences = Cp950Differences(fixture);
    for (std::size_t i = 0; i < differences.size() && i < 20; ++i)
        lintuvo_host_difference(differences[i].c_str());
    return static_cast<int>(differences.size());
}

} // extern "C"
