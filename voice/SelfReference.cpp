// dlopen of the library's own file, found by an address inside it.
#include "voice/SelfReference.h"

#include <dlfcn.h>

#include <utility>

namespace {

// Its address is inside this library.
const char kAnchor = 0;

} // namespace

void TSelfReference::Hold(bool held) {
    if (!held) {
        if (handle_ != nullptr)
            dlclose(std::exchange(handle_, nullptr));
        return;
    }
    if (handle_ != nullptr)
        return;
    Dl_info info{};
    if (dladdr(&kAnchor, &info) == 0 || info.dli_fname == nullptr)
        return;
    // By the name it was loaded by, and only as loaded already: nothing new comes in.
    handle_ = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
}
