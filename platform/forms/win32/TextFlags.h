// The form layer's alignments as DrawText and static control flags.
#pragma once

#include "platform/forms/Peers.h"

#include "platform/Windows.h"

// Maps an alignment to a DrawText flag or a STATIC style; a value that is neither right nor centre
// becomes left.
inline UINT TextAlignment(TAlignment alignment) {
    switch (alignment) {
    case TAlignment::taRightJustify:
        return DT_RIGHT;
    case TAlignment::taCenter:
        return DT_CENTER;
    default:
        return DT_LEFT;
    }
}

// The result fills the style's type field, so clear SS_TYPEMASK before combining it.
inline DWORD StaticAlignment(TAlignment alignment) {
    switch (alignment) {
    case TAlignment::taRightJustify:
        return SS_RIGHT;
    case TAlignment::taCenter:
        return SS_CENTER;
    default:
        return SS_LEFT;
    }
}
