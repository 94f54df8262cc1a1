// Code page 950 in the web build, where the C library cannot write the code page (the web's musl
// only reads it). Built in, generated from Python's cp950 codec at build time: every code outside
// standard Big5's two hanzi ranges, and the hanzi of the program's own texts. The rest of those
// ranges is the browser's big5 decoder (Big5Decoder.js), whose hanzi there are code page 950's;
// without that decoder they are not representable, as a character outside the code page is not.
#include "Cp950.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

extern "C" int lintuvo_big5_decode(const unsigned char* codes, int count,
                                   std::uint16_t* characters);

namespace {

#include "Cp950Table.inc"

constexpr int kTrailSlots = 157; // 0x40..0x7E, then 0xA1..0xFE

// Consecutive built-in codes: the first one's place among all two-byte codes, and how many.
struct Run {
    int first;
    int length;
};

struct Range {
    std::uint16_t first;
    std::uint16_t last;
};

constexpr Run kRuns[] = {LINTUVO_CP950_RUNS};
// The characters of the runs' codes, in order.
constexpr std::uint16_t kCharacters[] = {LINTUVO_CP950_CHARACTERS};
// Read as their characters, but never written: the code page writes those with other codes.
constexpr std::uint16_t kDuplicates[] = {LINTUVO_CP950_DUPLICATES};
// The codes that the browser's decoder reads, but for the built-in ones among them.
constexpr Range kDecodedRanges[] = {LINTUVO_CP950_DECODED_RANGES};

int TrailSlot(unsigned char trail) {
    if (trail >= 0x40 && trail <= 0x7E)
        return trail - 0x40;
    if (trail >= 0xA1 && trail <= 0xFE)
        return trail - 0xA1 + (0x7F - 0x40);
    return -1;
}

// A code's place among all two-byte codes (lead bytes from 0x81), -1 for no code.
int PlaceOf(std::uint16_t code) {
    const int lead = code >> 8;
    const int slot = TrailSlot(code & 0xFF);
    return lead >= 0x81 && lead <= 0xFE && slot >= 0 ? (lead - 0x81) * kTrailSlots + slot : -1;
}

std::uint16_t CodeAt(int place) {
    const int slot = place % kTrailSlots;
    const int trail = slot < 0x7F - 0x40 ? 0x40 + slot : 0xA1 + slot - (0x7F - 0x40);
    return static_cast<std::uint16_t>((0x81 + place / kTrailSlots) << 8 | trail);
}

std::uint16_t BuiltInCharacter(std::uint16_t code) {
    const int place = PlaceOf(code);
    int offset = 0;
    for (const Run& run : kRuns) {
        if (place < run.first)
            break;
        if (place < run.first + run.length)
            return kCharacters[offset + place - run.first];
        offset += run.length;
    }
    return 0;
}

// The lowest built-in code that reads as the character and is written for it, 0 for none.
std::uint16_t BuiltInCode(std::uint16_t character) {
    int offset = 0;
    for (const Run& run : kRuns) {
        for (int i = 0; i < run.length; ++i) {
            if (kCharacters[offset + i] != character)
                continue;
            const std::uint16_t code = CodeAt(run.first + i);
            if (std::find(std::begin(kDuplicates), std::end(kDuplicates), code) ==
                std::end(kDuplicates))
                return code;
        }
        offset += run.length;
    }
    return 0;
}

bool DecodedByBrowser(std::uint16_t code) {
    return PlaceOf(code) >= 0 &&
           std::any_of(std::begin(kDecodedRanges), std::end(kDecodedRanges),
                       [code](const Range& r) { return code >= r.first && code <= r.last; });
}

// The character of a two-byte code, 0 for none.
std::uint16_t CharacterOf(std::uint16_t code) {
    if (std::uint16_t c = BuiltInCharacter(code))
        return c;
    if (!DecodedByBrowser(code))
        return 0;
    const unsigned char bytes[] = {static_cast<unsigned char>(code >> 8),
                                   static_cast<unsigned char>(code & 0xFF)};
    std::uint16_t c = 0;
    return lintuvo_big5_decode(bytes, 1, &c) ? c : 0;
}

// The code of each character that the browser's decoder reads from its ranges, 0 for none; the
// lowest code where several read as it. Made once, in one call to the decoder, the first time
// a character that is not built in is written.
const std::vector<std::uint16_t>& DecodedCodes() {
    static const auto codes = [] {
        std::vector<std::uint16_t> all;
        std::vector<unsigned char> bytes;
        for (const Range& range : kDecodedRanges) {
            for (unsigned code = range.first; code <= range.last; ++code) {
                if (!DecodedByBrowser(static_cast<std::uint16_t>(code)))
                    continue;
                all.push_back(static_cast<std::uint16_t>(code));
                bytes.push_back(static_cast<unsigned char>(code >> 8));
                bytes.push_back(static_cast<unsigned char>(code & 0xFF));
            }
        }
        std::vector<std::uint16_t> characters(all.size(), 0);
        std::vector<std::uint16_t> codeOf(0x10000, 0);
        if (lintuvo_big5_decode(bytes.data(), static_cast<int>(all.size()), characters.data())) {
            for (std::size_t i = 0; i < all.size(); ++i) {
                if (characters[i] != 0 && codeOf[characters[i]] == 0)
                    codeOf[characters[i]] = all[i];
            }
        }
        return codeOf;
    }();
    return codes;
}

// The code written for a character of the basic plane, 0 for none.
std::uint16_t CodeOf(std::uint16_t character) {
    if (std::uint16_t code = BuiltInCode(character))
        return code;
    return DecodedCodes()[character];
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
        auto trail = static_cast<unsigned char>(cp950[++i]);
        std::uint16_t c = CharacterOf(static_cast<std::uint16_t>(lead << 8 | trail));
        if (c == 0)
            return std::nullopt;
        AppendUtf8(out, c);
    }
    return out;
}

std::optional<std::string> Utf8ToCp950(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        auto c = NextUtf8(utf8, i);
        if (!c)
            return std::nullopt;
        if (*c < 0x80) {
            out += static_cast<char>(*c);
            continue;
        }
        const std::uint16_t code = *c <= 0xFFFF ? CodeOf(static_cast<std::uint16_t>(*c)) : 0;
        if (code == 0)
            return std::nullopt;
        out += static_cast<char>(code >> 8);
        out += static_cast<char>(code & 0xFF);
    }
    return out;
}
