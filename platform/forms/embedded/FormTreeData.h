// A parsed form description as constant data, which generated sources hold: four arrays, each
// read front to back in the order of a walk of the tree (an object, its properties with their
// values, then its nested objects, each whole).
#pragma once

#include "platform/forms/FormTree.h"

#include <cstdint>
#include <span>
#include <string_view>

struct TFormDataValue {
    TPropertyValue::TKind Kind = TPropertyValue::TKind::Integer;
    std::int64_t Integer = 0;
    double Float = 0;
    std::string_view Text; // String (code page 950), Identifier, or Binary's bytes
    int Count = 0;         // a Set's identifiers, the next in Items; a List's entries, the next values
};

struct TFormDataProperty {
    std::string_view Name;
    int Line = 0; // its value is the next in Values
};

struct TFormDataObject {
    std::string_view Name;
    std::string_view ClassName;
    int Line = 0;
    int PropertyCount = 0; // the next in Properties
    int ChildCount = 0;    // the next objects, each with all it holds
};

struct TFormData {
    std::span<const TFormDataObject> Objects; // the root first
    std::span<const TFormDataProperty> Properties;
    std::span<const TFormDataValue> Values;
    std::span<const std::string_view> Items;
};

// The tree the data holds.
TFormObject BuildFormTree(const TFormData& data);
