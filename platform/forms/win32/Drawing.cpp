// Colours, fonts and DPI scaling for the Win32 backend.
#include "platform/forms/win32/Drawing.h"

#include "platform/sysutils/Cp950Wide.h"

#include <map>

RECT ScaleRect(const TRect& logical, int dpi) {
    return {Scale(logical.Left, dpi), Scale(logical.Top, dpi), Scale(logical.Right(), dpi),
            Scale(logical.Bottom(), dpi)};
}

int WindowDpi(HWND window) {
    // Windows 10 and later; older systems have one DPI for every monitor.
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpiForWindow && window) {
        if (UINT dpi = getDpiForWindow(window))
            return static_cast<int>(dpi);
    }
    HDC screen = ::GetDC(nullptr);
    int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : kDesignDpi;
}

COLORREF ToColorRef(TColor color) {
    auto value = static_cast<std::uint32_t>(color);
    if (value & 0x80000000u)
        return ::GetSysColor(static_cast<int>(value & 0xFF));
    return value & 0xFFFFFF;
}

std::wstring Wide(const std::string& cp950) {
    if (auto wide = Cp950ToWide(cp950))
        return *wide;
    // Keep what converts, character by character, rather than show nothing.
    std::wstring out;
    for (std::size_t i = 0; i < cp950.size();) {
        std::size_t n =
            static_cast<unsigned char>(cp950[i]) >= 0x81 && i + 1 < cp950.size() ? 2 : 1;
        if (auto part = Cp950ToWide(std::string_view(cp950).substr(i, n)))
            out += *part;
        i += n;
    }
    return out;
}

namespace {

int CALLBACK FoundFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool FaceInstalled(const std::wstring& face) {
    // Asked for every font of every control, and the answer holds while the program runs.
    static std::map<std::wstring, bool> known;
    if (auto it = known.find(face); it != known.end())
        return it->second;
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    face.copy(wanted.lfFaceName, LF_FACESIZE - 1);
    bool found = false;
    HDC screen = ::GetDC(nullptr);
    ::EnumFontFamiliesExW(screen, &wanted, &FoundFace, reinterpret_cast<LPARAM>(&found), 0);
    ::ReleaseDC(nullptr, screen);
    known.emplace(face, found);
    return found;
}

} // namespace

TFontHandle CreateFontFor(const TFont& font, int dpi) {
    // Negative heights are character heights, positive ones cell heights; both scale alike.
    int height = font.Height < 0 ? -Scale(-font.Height, dpi) : Scale(font.Height, dpi);
    std::wstring face = Wide(font.Name).substr(0, LF_FACESIZE - 1);
    // A face that is not installed (the Chinese ones on a Western system) would leave the mapper
    // free to pick a font without Chinese characters; asking for Big5 keeps the captions legible.
    DWORD charset = static_cast<DWORD>(font.Charset);
    if (charset == DEFAULT_CHARSET && !FaceInstalled(face))
        charset = CHINESEBIG5_CHARSET;
    return TFontHandle(::CreateFontW(height, 0, 0, 0, font.Bold ? FW_BOLD : FW_NORMAL, font.Italic,
                                     font.Underline, font.StrikeOut, charset, OUT_DEFAULT_PRECIS,
                                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                     DEFAULT_PITCH | FF_DONTCARE, face.c_str()));
}

TBrushHandle CreateBrushFor(TColor color) {
    return TBrushHandle(::CreateSolidBrush(ToColorRef(color)));
}
