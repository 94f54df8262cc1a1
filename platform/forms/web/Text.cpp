// Conversion at the backend's edge through the project's code page 950 conversion.
#include "platform/forms/web/Text.h"

#include "platform/sysutils/Cp950.h"

std::string PageText(const std::string& cp950) {
    if (auto utf8 = Cp950ToUtf8(cp950))
        return *utf8;
    std::string utf8;
    for (std::size_t i = 0; i < cp950.size();) {
        auto byte = static_cast<unsigned char>(cp950[i]);
        std::size_t length = byte >= 0x81 && byte <= 0xFE && i + 1 < cp950.size() ? 2 : 1;
        auto part = Cp950ToUtf8(std::string_view(cp950).substr(i, length));
        utf8 += part ? *part : "\xEF\xBF\xBD";
        i += length;
    }
    return utf8;
}
