// The form descriptions built into the executable, found by form class name ("TForm1").
// Linux: generated source holding the file's bytes; Windows: an RCDATA resource of that name.
#pragma once

#include <string_view>

// The description's bytes (UTF-8 text); throws Exception when the executable has none of that name.
std::string_view FormResource(std::string_view className);
