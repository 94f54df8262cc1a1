// Code page 950 conversion through the Windows code page tables, naming code page 950 explicitly
// so that the result does not depend on the system's own code page.
#include "Cp950.h"
#include "Cp950Wide.h"

#include "platform/Windows.h"

namespace {

constexpr UINT kBig5 = 950;

std::optional<std::wstring> ToWide(UINT codePage, std::string_view in) {
    if (in.empty())
        return std::wstring();
    int n = ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, in.data(),
                                  static_cast<int>(in.size()), nullptr, 0);
    if (n <= 0)
        return std::nullopt;
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, in.data(), static_cast<int>(in.size()),
                          out.data(), n);
    return out;
}

std::optional<std::string> FromWide(UINT codePage, std::wstring_view in) {
    if (in.empty())
        return std::string();
    BOOL usedDefault = FALSE;
    // CP_UTF8 rejects the default-character arguments; code page 950 needs them to refuse "?".
    DWORD flags = codePage == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL* used = codePage == CP_UTF8 ? nullptr : &usedDefault;
    int n = ::WideCharToMultiByte(codePage, flags, in.data(), static_cast<int>(in.size()), nullptr,
                                  0, nullptr, used);
    if (n <= 0 || usedDefault)
        return std::nullopt;
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(codePage, flags, in.data(), static_cast<int>(in.size()), out.data(), n,
                          nullptr, nullptr);
    return out;
}

} // namespace

std::optional<std::wstring> Cp950ToWide(std::string_view cp950) { return ToWide(kBig5, cp950); }

std::optional<std::string> WideToCp950(std::wstring_view wide) { return FromWide(kBig5, wide); }

std::optional<std::string> Cp950ToUtf8(std::string_view cp950) {
    auto wide = Cp950ToWide(cp950);
    return wide ? FromWide(CP_UTF8, *wide) : std::nullopt;
}

std::optional<std::string> Utf8ToCp950(std::string_view utf8) {
    auto wide = ToWide(CP_UTF8, utf8);
    return wide ? WideToCp950(*wide) : std::nullopt;
}
