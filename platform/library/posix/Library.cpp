// The Windows library functions over dlopen, dlsym and dlclose.
#include "platform/library/Library.h"

#include "platform/library/posix/DriveC.h"

#include <dlfcn.h>
#include <filesystem>
#include <string>

HMODULE LoadLibraryA(const char* lpLibFileName) {
    if (lpLibFileName == nullptr)
        return nullptr;
    const std::string path = LocalPath(lpLibFileName);
    return static_cast<HMODULE>(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
}

FARPROC GetProcAddress(HMODULE hModule, const char* lpProcName) {
    if (hModule == nullptr || lpProcName == nullptr)
        return nullptr;
    return reinterpret_cast<FARPROC>(dlsym(hModule, lpProcName));
}

BOOL FreeLibrary(HMODULE hLibModule) {
    return hLibModule != nullptr && dlclose(hLibModule) == 0;
}

HMODULE LoadLibraryByFullPath(std::string_view fileName) {
    const std::string name = LocalPath(fileName);
    if (name.empty())
        return nullptr;
    std::error_code error;
    const std::string path = std::filesystem::absolute(name, error).string();
    if (error)
        return nullptr;
    return static_cast<HMODULE>(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
}
