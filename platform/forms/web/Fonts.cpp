// The face names as the systems that have them call them; the "Lintuvo" faces are the site's own
// subsets (the page's styles declare them), holding only the glyphs the window shows.
#include "platform/forms/web/Fonts.h"

#include "platform/forms/web/Text.h"

#include <cstdlib>
#include <string_view>
#include <utility>

namespace {

// Code page 950 face names as the form description holds them.
constexpr std::pair<std::string_view, const char*> kFaces[] = {
    {"\xBC\xD0\xB7\xA2\xC5\xE9", // 標楷體
     "\"\xE6\xA8\x99\xE6\xA5\xB7\xE9\xAB\x94\", \"DFKai-SB\", \"BiauKai\", \"Kaiti TC\", "
     "\"AR PL UKai TW\", \"Lintuvo Kai\""},
    {"\xB7\x73\xB2\xD3\xA9\xFA\xC5\xE9", // 新細明體
     "\"\xE6\x96\xB0\xE7\xB4\xB0\xE6\x98\x8E\xE9\xAB\x94\", \"PMingLiU\", "
     "\"\xE7\xB4\xB0\xE6\x98\x8E\xE9\xAB\x94\", \"MingLiU\", \"LiSong Pro\", "
     "\"AR PL UMing TW\", \"Lintuvo Ming\""},
    {"\xB2\xD3\xA9\xFA\xC5\xE9", // 細明體
     "\"\xE7\xB4\xB0\xE6\x98\x8E\xE9\xAB\x94\", \"MingLiU\", \"AR PL UMing TW\", "
     "\"Lintuvo Ming\""},
    {"Arial", "Arial, \"Liberation Sans\", Arimo, \"Lintuvo Sans\", sans-serif"},
    {"Times New Roman", "\"Times New Roman\", \"Liberation Serif\", Tinos, serif"},
    {"Courier New", "\"Courier New\", \"Liberation Mono\", Cousine, monospace"},
    {"MS Sans Serif", "\"MS Sans Serif\", \"DejaVu Sans\", sans-serif"},
};

} // namespace

std::string CssFontFamilies(const std::string& cp950Name) {
    for (const auto& [face, families] : kFaces)
        if (face == cp950Name)
            return families;
    // Any other face by its name, with a Traditional Chinese face behind it for Chinese text.
    std::string name;
    for (char c : PageText(cp950Name))
        if (c != '"' && c != '\\')
            name += c;
    return "\"" + name + "\", \"Lintuvo Ming\", sans-serif";
}

int CssFontPixels(int height) {
    return height == 0 ? 13 : std::abs(height);
}
