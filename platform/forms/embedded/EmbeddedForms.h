// The registry that generated form description sources add themselves to at start-up.
#pragma once

#include "platform/forms/embedded/FormTreeData.h"

#include <string_view>

// Keeps `data` (static storage) under the form class name; returns true for use in an initializer.
bool RegisterEmbeddedForm(std::string_view className, const TFormData& data);
