// Writes a parsed description as the arrays of FormTreeData.h, in the order BuildFormTree reads
// them, with every value exact: texts byte for byte, numbers in full.
#include "platform/forms/embedded/FormTreeSource.h"

#include <cinttypes>
#include <cstdio>
#include <limits>
#include <string>

namespace {

// A string literal of any bytes: octal escapes, which never run into the next character.
std::string Literal(std::string_view bytes) {
    std::string out = "\"";
    for (char c : bytes) {
        auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F && c != '"' && c != '\\' && c != '?') {
            out += c;
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\%03o", u);
            out += escape;
        }
    }
    return out + "\"sv";
}

std::string IntegerLiteral(std::int64_t value) {
    if (value == std::numeric_limits<std::int64_t>::min())
        return "(-9223372036854775807LL - 1)";
    char text[32];
    std::snprintf(text, sizeof text, "%" PRId64 "LL", value);
    return text;
}

// Hexadecimal floating point: the double's exact bits, the sign of zero included.
std::string FloatLiteral(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%a", value);
    return text;
}

const char* KindName(TPropertyValue::TKind kind) {
    using K = TPropertyValue::TKind;
    switch (kind) {
    case K::Integer: return "Integer";
    case K::Float: return "Float";
    case K::String: return "String";
    case K::Identifier: return "Identifier";
    case K::Set: return "Set";
    case K::Binary: return "Binary";
    case K::List: return "List";
    }
    return "Integer";
}

class TSourceWriter {
public:
    void Object(const TFormObject& o) {
        objects_ += "    {" + Literal(o.Name) + ", " + Literal(o.ClassName) + ", " +
                    std::to_string(o.Line) + ", " + std::to_string(o.Properties.size()) + ", " +
                    std::to_string(o.Children.size()) + "},\n";
        for (const TFormProperty& p : o.Properties) {
            properties_ += "    {" + Literal(p.Name) + ", " + std::to_string(p.Line) + "},\n";
            Value(p.Value);
        }
        for (const TFormObject& child : o.Children)
            Object(child);
    }

    std::string Arrays() const {
        return Array("TFormDataObject", "kObjects", objects_) +
               Array("TFormDataProperty", "kProperties", properties_) +
               Array("TFormDataValue", "kValues", values_) +
               Array("std::string_view", "kItems", items_);
    }

    std::string Data() const {
        return "{" + Span("kObjects", objects_) + ", " + Span("kProperties", properties_) + ", " +
               Span("kValues", values_) + ", " + Span("kItems", items_) + "}";
    }

private:
    void Value(const TPropertyValue& v) {
        using K = TPropertyValue::TKind;
        std::size_t count = v.Kind == K::Set ? v.Items.size() : v.Kind == K::List ? v.List.size() : 0;
        values_ += std::string("    {K::") + KindName(v.Kind) + ", " + IntegerLiteral(v.Integer) +
                   ", " + FloatLiteral(v.Float) + ", " + Literal(v.Text) + ", " +
                   std::to_string(count) + "},\n";
        if (v.Kind == K::Set)
            for (const std::string& item : v.Items)
                items_ += "    " + Literal(item) + ",\n";
        if (v.Kind == K::List)
            for (const TPropertyValue& entry : v.List)
                Value(entry);
    }

    // No array of no entries in C++: an empty one is left out, and its span is empty.
    static std::string Array(const char* type, const char* name, const std::string& entries) {
        if (entries.empty())
            return "";
        return std::string("constexpr ") + type + " " + name + "[] = {\n" + entries + "};\n\n";
    }

    static std::string Span(const char* name, const std::string& entries) {
        return entries.empty() ? "{}" : name;
    }

    std::string objects_;
    std::string properties_;
    std::string values_;
    std::string items_;
};

} // namespace

std::string FormTreeSource(const TFormObject& root, std::string_view className,
                           std::string_view fileName) {
    TSourceWriter writer;
    writer.Object(root);
    return "// Generated from " + std::string(fileName) +
           " at build time: the parsed form description of " + std::string(className) +
           ".\n"
           "#include \"platform/forms/embedded/EmbeddedForms.h\"\n"
           "\n"
           "#include <string_view>\n"
           "\n"
           "namespace {\n"
           "\n"
           "using namespace std::string_view_literals;\n"
           "using K = TPropertyValue::TKind;\n"
           "\n" +
           writer.Arrays() +
           "[[maybe_unused]] const bool kRegistered = RegisterEmbeddedForm(\n    " +
           Literal(className) + ", TFormData" + writer.Data() + ");\n"
           "\n"
           "} // namespace\n";
}
