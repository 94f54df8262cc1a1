// Where the library shim finds drive C off Windows, and how a Windows path names a file there.
#pragma once

#include <string>
#include <string_view>

// Points drive C at another folder, for tests; the build's own choice holds until then.
// Not thread-safe: call it before anything loads.
void SetDriveCFolder(std::string_view folder);

// The local form of a Windows path: "c:\dir\file" (either case of c) gives <drive C>/dir/file,
// and backslashes become slashes everywhere.
std::string LocalPath(std::string_view windowsPath);
