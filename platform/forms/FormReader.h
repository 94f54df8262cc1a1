// The form description reader: the classic text form (`object Form1: TForm1` ... `end`) read
// into a tree, then applied to a form. Every fault is an EReadError naming its line.
#pragma once

#include "platform/forms/PropertyValue.h"

#include <string>
#include <string_view>
#include <vector>

class TForm;

struct TFormProperty {
    std::string Name; // dotted names stay whole: "Font.Name"
    TPropertyValue Value;
    int Line = 0;
};

struct TFormObject {
    std::string Name;
    std::string ClassName;
    int Line = 0;
    std::vector<TFormProperty> Properties;
    std::vector<TFormObject> Children;
};

// Parses one description (UTF-8; strings come out in code page 950). Throws only EReadError.
TFormObject ParseForm(std::string_view text);

// Applies a parsed description to a form: the root object must name the form's class; each
// nested object is created by class name, owned by the form, parented to the enclosing control,
// bound to the published member of its name; then properties are set by name and events bound
// to the form's handlers by name. Throws EReadError.
void ApplyForm(TForm& form, const TFormObject& root);

// ParseForm then ApplyForm.
void ReadForm(TForm& form, std::string_view text);
