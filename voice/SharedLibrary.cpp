// dlopen, dlsym and dlclose.
#include "voice/SharedLibrary.h"

#include <dlfcn.h>

// Keeps at most one loader reference, in handle_: a repeated open adds none, closing empties it,
// and lookups without it give null.
bool TSharedLibrary::Open(const char* soname, bool resident) {
    if (handle_ == nullptr)
        handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL | (resident ? RTLD_NODELETE : 0));
    return handle_ != nullptr;
}

void TSharedLibrary::Close() {
    if (handle_ != nullptr)
        dlclose(std::exchange(handle_, nullptr));
}

bool TSharedLibrary::IsInProcess(const char* soname) {
    void* handle = dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    // Even with RTLD_NOLOAD a successful dlopen counts a reference; kept, it would hold the
    // library loaded.
    dlclose(handle);
    return true;
}

void* TSharedLibrary::Find(const char* name) const {
    return handle_ == nullptr ? nullptr : dlsym(handle_, name);
}
