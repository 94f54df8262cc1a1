// Conversions at the Qt edge, always through code page 950.
#include "platform/forms/qt/Text.h"

#include "platform/forms/Exception.h"
#include "platform/sysutils/Cp950.h"

QString ToQt(const std::string& cp950) {
    std::optional<std::string> utf8 = Cp950ToUtf8(cp950);
    if (!utf8)
        throw Exception("text that is not code page 950");
    return QString::fromStdString(*utf8);
}

std::optional<std::string> FromQt(const QString& text) {
    return Utf8ToCp950(text.toStdString());
}
