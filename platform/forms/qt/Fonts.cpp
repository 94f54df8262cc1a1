// Windows face names to installed Debian fonts; negative heights are pixel heights of the
// characters, positive ones heights of the whole cell.
#include "platform/forms/qt/Fonts.h"

#include "platform/forms/qt/Text.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <cmath>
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

// The Debian faces that hold every Big5 character.
constexpr char kChineseFacePrefix[] = "AR PL U";

// Qt draws glyphs up to this many pixels high from images it keeps, bigger ones from their
// outlines.
constexpr int kLargestCachedGlyph = 64;

QString Family(const std::string& name) {
    for (const auto& [face, family] : kFaces)
        if (face == name)
            return QString::fromLatin1(family);
    return ToQt(name);
}

} // namespace

QFont ToQFont(const TFont& font) {
    QFont q;
    const QString family = Family(font.Name);
    if (family.startsWith(QLatin1String(kChineseFacePrefix))) {
        // These faces carry no hints of their own: FreeType's auto-hinter would first load about
        // a hundred sample glyphs of each, megabytes of font file brought into memory, to hint
        // text that is big or Chinese, where hinting buys nothing. They hold every character, so
        // they need no fallback either (Qt would sort every installed font to complete one).
        q.setFamily(family);
        q.setHintingPreference(QFont::PreferNoHinting);
    } else {
        // Chinese text in a Latin face still gets a Traditional Chinese glyph from the fallback.
        q.setFamilies({family, QStringLiteral("AR PL UMing TW")});
    }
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
    int overstrike = 0, pixels = 0;
    if (font.bold()) {
        QFontInfo resolved(font);
        const QString family = resolved.family();
        const QStringList styles = QFontDatabase::styles(family);
        bool hasBold = std::any_of(styles.begin(), styles.end(), [&](const QString& style) {
            return QFontDatabase::bold(family, style);
        });
        pixels = resolved.pixelSize();
        if (!hasBold)
            overstrike = std::max(1, pixels / 24);
    }
    // A picture laid down at a fraction of a device pixel would be resampled: then pass by pass.
    const qreal ratio = painter.device()->devicePixelRatioF();
    const QTransform& shift = painter.transform();
    const bool wholePixels = shift.type() <= QTransform::TxTranslate &&
                             ratio == std::floor(ratio) && shift.dx() == std::floor(shift.dx()) &&
                             shift.dy() == std::floor(shift.dy());
    if (overstrike == 0 || pixels * ratio <= kLargestCachedGlyph || !wholePixels) {
        for (int dx = 0; dx <= overstrike; ++dx)
            painter.drawText(rect.translated(dx, 0), flags, text);
        return;
    }
    // Text this big would be filled from its outlines anew on every pass: it is drawn once into
    // a picture, which each pass lays down whole. Shifted by whole pixels, the picture gives the
    // very pixels the passes would. The picture holds the text and a margin as wide as the text
    // is high (for strokes beyond the font's boxes), within the rectangle the text is clipped to.
    const QRect area = painter.boundingRect(rect, flags, text)
                           .adjusted(-pixels, -pixels, pixels, pixels)
                           .intersected(rect);
    if (area.isEmpty())
        return;
    QImage picture((QSizeF(area.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        p.setRenderHints(painter.renderHints());
        p.setFont(font);
        p.setPen(painter.pen());
        p.drawText(rect.translated(-area.topLeft()), flags, text);
    }
    for (int dx = 0; dx <= overstrike; ++dx)
        painter.drawImage(area.topLeft() + QPoint(dx, 0), picture);
}
