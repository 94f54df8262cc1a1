// Fuzzes UTF-8 to code page 950: only valid UTF-8 converts, a character the code page cannot
// hold is refused rather than replaced, and every converted text converts back unchanged.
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
    for (std::size_t i = 0; i < size; ++i)
        copy[i] = static_cast<char>(data[i]);
    std::string_view utf8(copy.get(), size);

    std::optional<std::string> cp950 = Utf8ToCp950(utf8);
    if (!cp950)
        return 0;
    FUZZ_CHECK(IsValidUtf8(utf8));
    // At most two bytes per character, and exactly one for ASCII.
    FUZZ_CHECK(cp950->size() <= utf8.size());
    FUZZ_CHECK(Cp950ToUtf8(*cp950) == utf8);
    return 0;
}
