// The form layer's fonts and colours as Qt's, with the classic Windows faces mapped to the
// Debian fonts that stand in for them.
#pragma once

#include "platform/forms/Graphics.h"

#include <QColor>
#include <QFont>
#include <QString>

class QPainter;
class QRect;

QFont ToQFont(const TFont& font);
QColor ToQColor(TColor color);

// Draws text in the painter's font. Qt synthesises no bold for the Chinese faces, which have no
// bold of their own; a bold font of such a face is emboldened here by overstriking, as Windows
// does.
void DrawText(QPainter& painter, const QRect& rect, int flags, const QString& text);
