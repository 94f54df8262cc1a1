// The registry that generated form description sources add themselves to at start-up.
#pragma once

#include <string_view>

// Keeps `bytes` (static storage) under the form class name; returns true for use in an initializer.
bool RegisterEmbeddedForm(std::string_view className, std::string_view bytes);
