// Typed access to form description values, with messages that say what was expected.
#include "platform/forms/PropertyValue.h"

#include "platform/forms/Exception.h"

#include <limits>
#include <string>

namespace {

// Hands out a parsed value as the type a property wants, or throws Exception. The accessors test
// Kind before they use the matching field, and nothing is converted between kinds: a String is not
// accepted as an identifier, nor a Float as an integer. AsIntegerIn builds on AsInteger and
// CheckSet on AsSet, so both inherit those checks.
[[noreturn]] void Expected(const char* what) {
    throw Exception(std::string("expected ") + what);
}

} // namespace

std::int32_t TPropertyValue::AsInteger() const {
    if (Kind != TKind::Integer)
        Expected("an integer");
    // The field holds 64 bits, so the range is tested before narrowing: 2147483648 throws here
    // instead of turning into a negative number.
    if (Integer < std::numeric_limits<std::int32_t>::min() ||
        Integer > std::numeric_limits<std::int32_t>::max())
        throw Exception("integer out of range");
    return static_cast<std::int32_t>(Integer);
}

std::int32_t TPropertyValue::AsIntegerIn(std::int32_t min, std::int32_t max) const {
    std::int32_t value = AsInteger();
    // Both ends are allowed: for 0 to 10, the value 10 passes and 11 throws.
    if (value < min || value > max)
        throw Exception("expected an integer from " + std::to_string(min) + " to " +
                        std::to_string(max));
    return value;
}

bool TPropertyValue::AsBoolean() const {
    // The match is exact, case included, so the identifier true ends in the error below, as does
    // the quoted string 'True'.
    if (Kind == TKind::Identifier && Text == "True")
        return true;
    if (Kind == TKind::Identifier && Text == "False")
        return false;
    Expected("True or False");
}

const std::string& TPropertyValue::AsString() const {
    if (Kind != TKind::String)
        Expected("a string");
    return Text;
}

const std::string& TPropertyValue::AsIdentifier() const {
    if (Kind != TKind::Identifier)
        Expected("an identifier");
    return Text;
}

const std::vector<std::string>& TPropertyValue::AsSet() const {
    if (Kind != TKind::Set)
        Expected("a set");
    return Items;
}

bool TPropertyValue::SetHas(const std::vector<std::string>& set, std::string_view id) {
    for (const std::string& item : set)
        if (item == id)
            return true;
    return false;
}

void TPropertyValue::CheckSet(std::initializer_list<std::string_view> allowed) const {
    // An empty set passes because the loop never runs. Otherwise the first item outside the list
    // throws: with a and b allowed, the set [a, c] fails naming c.
    for (const std::string& item : AsSet()) {
        bool known = false;
        for (std::string_view a : allowed)
            known = known || a == item;
        if (!known)
            ThrowUnknownIdentifier(item);
    }
}

void TPropertyValue::ThrowUnknownIdentifier(const std::string& id) {
    throw Exception("unknown value " + id);
}
