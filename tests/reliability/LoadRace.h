// A file that is there when the program checks for it and gone when it loads it: the next load
// of a library whose path ends in a given name first runs a hook (which removes the file).
#pragma once

#include <functional>
#include <string>

// The hook runs once, at the start of the next dlopen of a path ending in `fileName`.
void BeforeNextLoadOf(std::string fileName, std::function<void()> hook);
