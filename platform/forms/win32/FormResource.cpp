// Form descriptions as RCDATA resources of the executable, named by form class, parsed when read.
#include "platform/forms/FormDescription.h"

#include "platform/forms/Exception.h"
#include "platform/forms/FormParser.h"

#include "platform/Windows.h"

#include <cctype>
#include <string>
#include <string_view>

namespace {

std::string_view FormResource(std::string_view className) {
    // Resource compilers store names in capitals.
    std::wstring name;
    for (char c : className)
        name.push_back(static_cast<wchar_t>(std::toupper(static_cast<unsigned char>(c))));
    HMODULE self = ::GetModuleHandleW(nullptr);
    HRSRC found = ::FindResourceW(self, name.c_str(), RT_RCDATA);
    HGLOBAL loaded = found ? ::LoadResource(self, found) : nullptr;
    const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
    if (!bytes)
        throw Exception("the program has no form description for " + std::string(className));
    return {static_cast<const char*>(bytes), ::SizeofResource(self, found)};
}

} // namespace

TFormObject FormDescription(std::string_view className) {
    return ParseForm(FormResource(className));
}
