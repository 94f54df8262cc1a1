// Stands in front of the C library's dlopen for this test program only: the program's own
// loading code runs unchanged, and the hook runs in the gap between its file test and its load.
#include "tests/reliability/LoadRace.h"

#include <dlfcn.h>

#include <string_view>
#include <utility>

namespace {

struct TPending {
    std::string FileName;
    std::function<void()> Hook;
};

TPending& Pending() {
    static TPending pending;
    return pending;
}

} // namespace

void BeforeNextLoadOf(std::string fileName, std::function<void()> hook) {
    Pending() = {std::move(fileName), std::move(hook)};
}

extern "C" void* dlopen(const char* file, int mode) {
    using TDlopen = void* (*)(const char*, int);
    static const auto next = reinterpret_cast<TDlopen>(dlsym(RTLD_NEXT, "dlopen"));
    TPending& pending = Pending();
    if (pending.Hook && file != nullptr && std::string_view(file).ends_with(pending.FileName))
        std::exchange(pending.Hook, nullptr)();
    return next(file, mode);
}
