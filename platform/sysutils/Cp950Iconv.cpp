// Code page 950 conversion through iconv, which names the code page explicitly.
#include "Cp950.h"

#include <cerrno>
#include <iconv.h>

namespace {

std::optional<std::string> Convert(const char* to, const char* from, std::string_view in) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string out(in.size() * 4 + 4, '\0');
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    // Every code page 950 character takes at most 3 bytes of UTF-8 and every UTF-8 character
    // at most 2 bytes of code page 950, so the buffer never runs short: any failure is bad input.
    std::size_t done = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (done == static_cast<std::size_t>(-1))
        return std::nullopt;
    out.resize(out.size() - dstLeft);
    return out;
}

} // namespace

std::optional<std::string> Cp950ToUtf8(std::string_view cp950) {
    return Convert("UTF-8", "CP950", cp950);
}

std::optional<std::string> Utf8ToCp950(std::string_view utf8) {
    return Convert("CP950", "UTF-8", utf8);
}
