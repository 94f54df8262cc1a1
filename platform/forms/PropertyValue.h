// One property value of a form description: a number, text, identifier, set, binary data or list.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct TPropertyValue {
    enum class TKind { Integer, Float, String, Identifier, Set, Binary, List };

    TKind Kind = TKind::Integer;
    std::int64_t Integer = 0;
    double Float = 0;
    std::string Text;                 // String (code page 950), Identifier, or Binary's bytes
    std::vector<std::string> Items;   // the identifiers of a Set
    std::vector<TPropertyValue> List; // the entries of a List

    // Each throws Exception, naming what was expected, when the value is of another kind.
    std::int32_t AsInteger() const;
    // An integer within [min, max], for values that later arithmetic must not overflow.
    std::int32_t AsIntegerIn(std::int32_t min, std::int32_t max) const;
    bool AsBoolean() const; // the identifiers True and False
    const std::string& AsString() const;
    const std::string& AsIdentifier() const;
    const std::vector<std::string>& AsSet() const;

    // The enumerator an identifier names, out of a table of (identifier, value).
    template <typename E>
    E AsEnum(std::initializer_list<std::pair<std::string_view, E>> names) const {
        const std::string& id = AsIdentifier();
        for (const auto& [name, value] : names)
            if (name == id)
                return value;
        ThrowUnknownIdentifier(id);
    }

    // Whether a set holds an identifier; throws when it holds one outside `allowed`.
    static bool SetHas(const std::vector<std::string>& set, std::string_view id);
    void CheckSet(std::initializer_list<std::string_view> allowed) const;

private:
    [[noreturn]] static void ThrowUnknownIdentifier(const std::string& id);
};
