// Colours, fonts, rectangles and pixel images of the form layer, as plain values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A colour as the form description stores it: 0x00BBGGRR, or a system colour (0x80000000 | index).
using TColor = std::int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clWindowText = static_cast<TColor>(0x80000008);
inline constexpr TColor clWindow = static_cast<TColor>(0x80000005);
inline constexpr TColor clBtnFace = static_cast<TColor>(0x8000000F);
inline constexpr TColor clBtnText = static_cast<TColor>(0x80000012);

// The colour as 0x00RRGGBB, system colours resolved to the classic defaults.
std::uint32_t ColorToRgb(TColor color);

enum class TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };

// The character sets a font may ask for; the value is what the form description stores. They are
// Windows' own numbers, so where <windows.h> came first its macros already stand for them.
#ifndef ANSI_CHARSET
inline constexpr int ANSI_CHARSET = 0;
inline constexpr int DEFAULT_CHARSET = 1;
inline constexpr int CHINESEBIG5_CHARSET = 136;
#endif

struct TFont {
    std::string Name = "MS Sans Serif"; // code page 950
    int Height = -11; // negative: character height in pixels; positive: cell height
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    int Charset = DEFAULT_CHARSET;
    TColor Color = clWindowText;

    bool operator==(const TFont&) const = default;
};

// The coordinates a window system can hold. A description's positions and sizes stay within
// them, so that laying out the controls never overflows.
inline constexpr int kMinCoordinate = -32768;
inline constexpr int kMaxCoordinate = 32767;

struct TRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;

    int Right() const { return Left + Width; }
    int Bottom() const { return Top + Height; }
    bool operator==(const TRect&) const = default;
};

// Rendered pixels, row by row, each 0x00RRGGBB, in logical pixels.
struct TPixelImage {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;

    std::uint32_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};
