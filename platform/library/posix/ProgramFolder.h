// The folder of the running program's own file, from which the library shim finds what is
// installed beside it (its drive C, its probe program).
#pragma once

#include <string>

// The folder holding the file that `programLink` (a link to a program's file, as /proc/self/exe
// is) names; empty when there is no such link (/proc not mounted) or its file is no longer there
// under that name (deleted or replaced since it started).
std::string ProgramFolderOf(const char* programLink);
