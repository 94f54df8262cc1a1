// The Windows library functions over the web loader of Library.js: a library is a WebAssembly
// module of its own, a file of drive C (Drive.js), its entries bound into the program's table.
#include "platform/library/Library.h"

#include "platform/library/web/DriveC.h"

#include <cstdint>
#include <string>
#include <unistd.h>

// Library.js. A handle is a positive number, 0 a failure.
extern "C" {
std::uintptr_t lintuvo_library_load(const char* absolutePath);
FARPROC lintuvo_library_entry(std::uintptr_t handle, const char* name);
int lintuvo_library_free(std::uintptr_t handle);
}

namespace {

HMODULE ToModule(std::uintptr_t handle) {
    return reinterpret_cast<HMODULE>(handle);
}

std::uintptr_t ToHandle(HMODULE module) {
    return reinterpret_cast<std::uintptr_t>(module);
}

// The path made absolute against the current folder, which the loader does not know.
std::string AbsolutePath(const std::string& path) {
    if (path.empty() || path.front() == '/')
        return path;
    std::string folder(256, '\0');
    while (getcwd(folder.data(), folder.size()) == nullptr)
        folder.resize(folder.size() * 2);
    folder.resize(folder.find('\0'));
    return folder == "/" ? folder + path : folder + '/' + path;
}

} // namespace

HMODULE LoadLibraryA(const char* lpLibFileName) {
    if (lpLibFileName == nullptr)
        return nullptr;
    const std::string path = LocalPath(lpLibFileName);
    // A bare name would be searched in the system's library folders, and the browser has none.
    if (path.find('/') == std::string::npos)
        return nullptr;
    return ToModule(lintuvo_library_load(AbsolutePath(path).c_str()));
}

FARPROC GetProcAddress(HMODULE hModule, const char* lpProcName) {
    if (hModule == nullptr || lpProcName == nullptr)
        return nullptr;
    return lintuvo_library_entry(ToHandle(hModule), lpProcName);
}

BOOL FreeLibrary(HMODULE hLibModule) {
    return hLibModule != nullptr && lintuvo_library_free(ToHandle(hLibModule)) != 0;
}

HMODULE LoadLibraryByFullPath(std::string_view fileName) {
    const std::string path = LocalPath(fileName);
    if (path.empty())
        return nullptr;
    return ToModule(lintuvo_library_load(AbsolutePath(path).c_str()));
}

bool LibraryLoadsInProbe(std::string_view, std::initializer_list<const char*>) {
    // No probe here: the browser compiled every module before the program started, and bytes that
    // do not validate never became a module; a module runs in its own memory, inside the page's
    // sandbox.
    return true;
}
