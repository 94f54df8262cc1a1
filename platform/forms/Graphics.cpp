// System colours resolved to the classic defaults, stored colours turned from BGR into RGB.
#include "platform/forms/Graphics.h"

std::uint32_t ColorToRgb(TColor color) {
    switch (color) {
    case clWindowText:
    case clBtnText:
        return 0x000000;
    case clWindow:
        return 0xFFFFFF;
    case clBtnFace:
        return 0xF0F0F0;
    default:
        break;
    }
    auto bgr = static_cast<std::uint32_t>(color) & 0xFFFFFF;
    return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}
