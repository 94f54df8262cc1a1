// The form layer's fonts and colours as Qt's, with the classic Windows faces mapped to the
// Debian fonts that stand in for them.
#pragma once

#include "platform/forms/Graphics.h"

#include <QColor>
#include <QFont>

QFont ToQFont(const TFont& font);
QColor ToQColor(TColor color);
