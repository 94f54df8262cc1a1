// Drawing of a label's caption on its parent's surface.
#include "platform/forms/win32/LabelPeer.h"

#include "platform/forms/win32/TextFlags.h"

void TWin32LabelPeer::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    InvalidateArea();
}

void TWin32LabelPeer::Paint(HDC dc) const {
    RECT r = DeviceBounds();
    ::FillRect(dc, &r, Brush());
    HGDIOBJ oldFont = ::SelectObject(dc, Font());
    ::SetTextColor(dc, TextColor());
    ::SetBkMode(dc, TRANSPARENT);
    // Top-aligned; the parent has clipped the drawing to the label.
    ::DrawTextW(dc, Text().c_str(), static_cast<int>(Text().size()), &r,
                DT_EXPANDTABS | DT_NOCLIP | TextAlignment(alignment_));
    ::SelectObject(dc, oldFont);
}
