// One GDI font per distinct request: the window's nine controls ask for four.
#include "platform/forms/win32/FontCache.h"

#include "platform/forms/win32/Drawing.h"

#include <map>
#include <string>
#include <tuple>

HFONT SharedFont(const TFont& font, int dpi) {
    // The colour is no part of a GDI font.
    using TKey = std::tuple<std::string, int, bool, bool, bool, bool, int, int>;
    static std::map<TKey, HFONT> fonts;
    TKey key{font.Name,      font.Height,    font.Bold,    font.Italic,
             font.Underline, font.StrikeOut, font.Charset, dpi};
    auto [entry, made] = fonts.try_emplace(key, nullptr);
    if (made) {
        TFontHandle created = CreateFontFor(font, dpi);
        entry->second = created.Get();
        static_cast<void>(created.Release());
    }
    return entry->second;
}
