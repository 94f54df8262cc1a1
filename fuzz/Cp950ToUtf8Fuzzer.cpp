// Fuzzes code page 950 to UTF-8: what converts is valid UTF-8 that converts back to the same
// UTF-8, ASCII passes through untouched, and nothing ever reads past the input.
#include "fuzz/FuzzCheck.h"
#include "fuzz/Utf8.h"
#include "platform/sysutils/Cp950.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto copy = std::make_unique<char[]>(size);
    bool ascii = true;
    for (std::size_t i = 0; i < size; ++i) {
        copy[i] = static_cast<char>(data[i]);
        ascii = ascii && data[i] < 0x80;
    }
    std::string_view cp950(copy.get(), size);

    std::optional<std::string> utf8 = Cp950ToUtf8(cp950);
    if (ascii)
        FUZZ_CHECK(utf8 == cp950);
    if (!utf8)
        return 0;
    FUZZ_CHECK(IsValidUtf8(*utf8));
    // Code page 950 holds a few characters twice, so the bytes need not come back, but the
    // characters must: going back and forth again is stable.
    std::optional<std::string> back = Utf8ToCp950(*utf8);
    FUZZ_CHECK(back.has_value());
    FUZZ_CHECK(Cp950ToUtf8(*back) == utf8);
    return 0;
}
