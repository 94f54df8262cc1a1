// Windows face names to installed Debian fonts; negative heights are pixel heights of the
// characters, positive ones heights of the whole cell.
#include "platform/forms/qt/Fonts.h"

#include "platform/forms/qt/Text.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <string_view>
#include <utility>

namespace {

// Code page 950 face names as the form description holds them.
constexpr std::pair<std::string_view, const char*> kFaces[] = {
    {"\xBC\xD0\xB7\xA2\xC5\xE9", "AR PL UKai TW"},          // 標楷體
    {"\xB7\x73\xB2\xD3\xA9\xFA\xC5\xE9", "AR PL UMing TW"}, // 新細明體
    {"\xB2\xD3\xA9\xFA\xC5\xE9", "AR PL UMing TW"},         // 細明體
    {"Arial", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"MS Sans Serif", "DejaVu Sans"},
};

QString Family(const std::string& name) {
    for (const auto& [face, family] : kFaces)
        if (face == name)
            return QString::fromLatin1(family);
    return ToQt(name);
}

} // namespace

QFont ToQFont(const TFont& font) {
    QFont q;
    // Chinese text in a Latin face still gets a Traditional Chinese glyph from the fallback.
    q.setFamilies({Family(font.Name), QStringLiteral("AR PL UMing TW")});
    q.setBold(font.Bold);
    q.setItalic(font.Italic);
    q.setUnderline(font.Underline);
    q.setStrikeOut(font.StrikeOut);
    if (font.Height < 0) {
        q.setPixelSize(-font.Height);
    } else if (font.Height > 0) {
        q.setPixelSize(font.Height);
        int cell = QFontMetrics(q).height();
        if (cell > 0)
            q.setPixelSize(std::max(1, font.Height * font.Height / cell));
    }
    return q;
}

QColor ToQColor(TColor color) {
    return QColor::fromRgb(ColorToRgb(color));
}

void DrawText(QPainter& painter, const QRect& rect, int flags, const QString& text) {
    const QFont& font = painter.font();
    int overstrike = 0;
    if (font.bold()) {
        QFontInfo resolved(font);
        const QString family = resolved.family();
        const QStringList styles = QFontDatabase::styles(family);
        bool hasBold = std::any_of(styles.begin(), styles.end(), [&](const QString& style) {
            return QFontDatabase::bold(family, style);
        });
        if (!hasBold)
            overstrike = std::max(1, resolved.pixelSize() / 24);
    }
    for (int dx = 0; dx <= overstrike; ++dx)
        painter.drawText(rect.translated(dx, 0), flags, text);
}
