// The form description reader: a parsed description (FormParser.h) applied to a form. Every
// fault is an EReadError naming its line.
#pragma once

#include "platform/forms/FormParser.h"
#include "platform/forms/FormTree.h"

#include <string_view>

class TForm;

// Applies a parsed description to a form: the root object must name the form's class; each
// nested object is created by class name, owned by the form, parented to the enclosing control,
// bound to the published member of its name; then properties are set by name and events bound
// to the form's handlers by name. Throws EReadError.
void ApplyForm(TForm& form, const TFormObject& root);

// ParseForm then ApplyForm.
void ReadForm(TForm& form, std::string_view text);
