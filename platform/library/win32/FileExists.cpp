// FileExists over GetFileAttributesW of the code page 950 name.
#include "platform/library/Library.h"

#include "platform/Windows.h"
#include "platform/sysutils/Cp950Wide.h"

bool FileExists(std::string_view fileName) {
    const std::optional<std::wstring> name = Cp950ToWide(fileName);
    if (!name)
        return false;
    const DWORD attributes = ::GetFileAttributesW(name->c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}
