// The form descriptions built into the executable, found by form class name ("TForm1").
// Linux and the web: generated sources holding the tree parsed at build time (embedded/);
// Windows: an RCDATA resource of that name, parsed when it is read.
#pragma once

#include "platform/forms/FormTree.h"

#include <string_view>

// The description of that class; throws Exception when the executable has none of that name,
// EReadError when it cannot be parsed.
TFormObject FormDescription(std::string_view className);
