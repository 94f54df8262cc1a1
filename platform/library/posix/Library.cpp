// The Windows library functions over dlopen, dlsym and dlclose.
#include "platform/library/Library.h"

#include "platform/library/posix/DriveC.h"
#include "platform/library/posix/LibraryProbe.h"
#include "platform/library/posix/SharedObjectFile.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether `path` names a complete shared object of this machine, checked before the loader sees
// it. dlopen would block for ever on a FIFO, read a device, and map a file cut short as if it
// were whole (SIGBUS at the first missing page); so only a regular file is opened, without
// blocking, and checked through that descriptor.
bool IsCheckedFile(const std::string& path) {
    struct stat info {};
    if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool complete = IsCompleteSharedObject(fd);
    close(fd);
    return complete;
}

// dlopen of the library file at `path`, once it is known to be a complete shared object.
HMODULE LoadCheckedFile(const std::string& path) {
    // By its name, not by /proc/self/fd/N: the module keeps its own path (dladdr, $ORIGIN). What
    // is left open is another file put in the name's place in between.
    return IsCheckedFile(path) ? static_cast<HMODULE>(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
                               : nullptr;
}

// The absolute path of a file named as LoadLibraryByFullPath takes it; empty for none.
std::string FullPath(std::string_view fileName) {
    const std::string name = LocalPath(fileName);
    if (name.empty())
        return {};
    std::error_code error;
    std::string path = std::filesystem::absolute(name, error).string();
    return error ? std::string() : path;
}

} // namespace

HMODULE LoadLibraryA(const char* lpLibFileName) {
    if (lpLibFileName == nullptr)
        return nullptr;
    const std::string path = LocalPath(lpLibFileName);
    // A bare name is the system's to search; a path names the very file to check and load.
    if (!path.empty() && path.find('/') == std::string::npos)
        return static_cast<HMODULE>(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
    return LoadCheckedFile(path);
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
    return LoadCheckedFile(FullPath(fileName));
}

bool LibraryLoadsInProbe(std::string_view fileName, std::initializer_list<const char*> entries) {
    const std::string path = FullPath(fileName);
    return IsCheckedFile(path) && LibraryPassesProbe(path, entries);
}
