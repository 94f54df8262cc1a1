// Loading a library by its full path with a safe search for its dependencies.
#include "platform/library/Library.h"

#include "platform/Windows.h"
#include "platform/sysutils/Cp950Wide.h"

#include <string>

HMODULE LoadLibraryByFullPath(std::string_view fileName) {
    const std::optional<std::wstring> name = Cp950ToWide(fileName);
    if (!name || name->empty())
        return nullptr;
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFullPathNameW(name->c_str(), static_cast<DWORD>(path.size()),
                                                path.data(), nullptr);
        if (length == 0)
            return nullptr;
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(length);
    }
    HMODULE module = ::LoadLibraryExW(
        path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Systems without the LOAD_LIBRARY_SEARCH_* flags refuse them as an invalid parameter.
    if (module == nullptr && ::GetLastError() == ERROR_INVALID_PARAMETER)
        module = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    return module;
}

bool LibraryLoadsInProbe(std::string_view, std::initializer_list<const char*>) {
    // No probe here: the module is loaded as the system loads it.
    return true;
}
