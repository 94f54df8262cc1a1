// The fonts of the Win32 backend's controls, one GDI font for each distinct face, height, style
// and charset at a DPI, shared by every control that shows it.
#pragma once

#include "platform/forms/Graphics.h"

#include "platform/Windows.h"

// The font for `font` at `dpi` (CreateFontFor's), made the first time it is asked for; it lives
// as long as the program.
HFONT SharedFont(const TFont& font, int dpi);
