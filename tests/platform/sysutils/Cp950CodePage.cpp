/*
 * Checks the conversion both ways against a fixture of 16-bit values in two tables: first the
 * character for each two-byte code, then the code for each character of the basic plane, with 0
 * for none. The size is checked first, as nothing after it tests an index. Each entry is then
 * turned into the bytes expected and compared with the conversion's answer, and every mismatch
 * becomes a line in hexadecimal.
 */
#include "Cp950CodePage.h"

#include "platform/sysutils/Cp950.h"

#include <cstdint>
#include <cstdio>
#include <optional>

namespace {

constexpr int kLeads = 0xFF - 0x81;
constexpr int kTrails = 0xFF - 0x40;
// 126 leads by 191 trails make 24066 codes; with 65536 characters, at two bytes each, that is
// 179204 bytes.
constexpr std::size_t kSize = 2 * (kLeads * kTrails + 0x10000);

std::uint16_t At(std::string_view fixture, std::size_t index) {
    // Low byte first. The casts keep bytes from 0x80 up from being sign-extended.
    return static_cast<std::uint16_t>(static_cast<unsigned char>(fixture[2 * index]) |
                                      static_cast<unsigned char>(fixture[2 * index + 1]) << 8);
}

// The test's own, apart from the conversion that it checks.
std::string Utf8(std::uint16_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // For example 0x5341 becomes E5 8D 81.
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::string Hex(std::string_view bytes) {
    std::string out;
    char digits[3];
    for (char b : bytes) {
        // Without the cast a negative char would print as FFFFFFA4, cut to "FF".
        std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(b));
        out += digits;
    }
    return out;
}

std::string Shown(const std::optional<std::string>& text) {
    return text ? Hex(*text) : "nothing";
}

} // namespace

std::vector<std::string> Cp950Differences(std::string_view fixture) {
    if (fixture.size() != kSize)
        return {"the fixture has " + std::to_string(fixture.size()) + " bytes, not " +
                std::to_string(kSize)};
    std::vector<std::string> differences;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            // Code A4 51 is entry 35 * 191 + 17 = 6702.
            const std::uint16_t c = At(fixture, (lead - 0x81) * kTrails + trail - 0x40);
            const std::string code{static_cast<char>(lead), static_cast<char>(trail)};
            const auto expected = c != 0 ? std::optional(Utf8(c)) : std::nullopt;
            const auto read = Cp950ToUtf8(code);
            if (read != expected)
                differences.push_back("read " + Hex(code) + ": " + Shown(read) + ", not " +
                                      Shown(expected));
        }
    }
    for (unsigned c = 0x80; c <= 0xFFFF; ++c) {
        // Surrogates are not characters and have no valid UTF-8 form.
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const std::uint16_t code = At(fixture, kLeads * kTrails + c);
        const auto expected = code != 0 ? std::optional(std::string{static_cast<char>(code >> 8),
                                                                    static_cast<char>(code & 0xFF)})
                                        : std::nullopt;
        const auto written = Utf8ToCp950(Utf8(static_cast<std::uint16_t>(c)));
        if (written != expected)
            differences.push_back(
                "write U+" +
                Hex(std::string{static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)}) + ": " +
                Shown(written) + ", not " + Shown(expected));
    }
    return differences;
}
