// Code page 950 through the project's own table, where the C library cannot write the code page
// (the web's musl only reads it). The table is generated from Python's cp950 codec at build time;
// the reverse direction is built from it on first use, in one pass.
#include "Cp950.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr int kTrailSlots = 157; // 0x40..0x7E, then 0xA1..0xFE

#include "Cp950Table.inc"

const std::uint16_t kCharacters[] = {LINTUVO_CP950_CHARACTERS};
// Read as their characters, but never written: the code page writes those with other codes.
const std::uint16_t kDuplicates[] = {LINTUVO_CP950_DUPLICATES};
static_assert(sizeof kCharacters / sizeof kCharacters[0] == (0xFF - 0x81) * kTrailSlots);

int TrailSlot(unsigned char trail) {
    if (trail >= 0x40 && trail <= 0x7E)
        return trail - 0x40;
    if (trail >= 0xA1 && trail <= 0xFE)
        return trail - 0xA1 + (0x7F - 0x40);
    return -1;
}

unsigned char TrailOfSlot(int slot) {
    return static_cast<unsigned char>(slot < 0x7F - 0x40 ? 0x40 + slot : 0xA1 + slot - 0x3F);
}

// The code of each character of the basic plane, 0 for none; the lowest code where several read
// as it. Indexed directly, so that it is made in one pass over the table, without sorting.
const std::vector<std::uint16_t>& Codes() {
    static const auto codes = [] {
        std::vector<std::uint16_t> codeOf(0x10000, 0);
        for (int i = 0; i < static_cast<int>(sizeof kCharacters / sizeof kCharacters[0]); ++i) {
            if (kCharacters[i] == 0 || codeOf[kCharacters[i]] != 0)
                continue;
            int lead = 0x81 + i / kTrailSlots;
            auto code = static_cast<std::uint16_t>(lead << 8 | TrailOfSlot(i % kTrailSlots));
            if (std::find(std::begin(kDuplicates), std::end(kDuplicates), code) ==
                std::end(kDuplicates))
                codeOf[kCharacters[i]] = code;
        }
        return codeOf;
    }();
    return codes;
}

void AppendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The next character of UTF-8 text at `i`, advancing `i`; nothing when the bytes are not UTF-8.
std::optional<std::uint32_t> NextUtf8(std::string_view text, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    std::size_t length = lead < 0x80                   ? 1
                         : lead >= 0xC2 && lead < 0xE0 ? 2
                         : lead >= 0xE0 && lead < 0xF0 ? 3
                         : lead >= 0xF0 && lead < 0xF5 ? 4
                                                       : 0;
    if (length == 0 || i + length > text.size())
        return std::nullopt;
    std::uint32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return std::nullopt;
        c = c << 6 | (byte(i + k) & 0x3F);
    }
    constexpr std::uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kShortest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return std::nullopt;
    i += length;
    return c;
}

} // namespace

std::optional<std::string> Cp950ToUtf8(std::string_view cp950) {
    std::string out;
    for (std::size_t i = 0; i < cp950.size(); ++i) {
        auto lead = static_cast<unsigned char>(cp950[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            continue;
        }
        if (lead < 0x81 || lead > 0xFE || i + 1 >= cp950.size())
            return std::nullopt;
        int slot = TrailSlot(static_cast<unsigned char>(cp950[++i]));
        std::uint16_t c = slot < 0 ? 0 : kCharacters[(lead - 0x81) * kTrailSlots + slot];
        if (c == 0)
            return std::nullopt;
        AppendUtf8(out, c);
    }
    return out;
}

std::optional<std::string> Utf8ToCp950(std::string_view utf8) {
    std::string out;
    const auto& codes = Codes();
    for (std::size_t i = 0; i < utf8.size();) {
        auto c = NextUtf8(utf8, i);
        if (!c)
            return std::nullopt;
        if (*c < 0x80) {
            out += static_cast<char>(*c);
            continue;
        }
        const std::uint16_t code = *c < codes.size() ? codes[*c] : 0;
        if (code == 0)
            return std::nullopt;
        out += static_cast<char>(code >> 8);
        out += static_cast<char>(code & 0xFF);
    }
    return out;
}
