// Where drive C is in the web build's file system, and how a Windows path names a file there.
#pragma once

#include <string>
#include <string_view>

// The folder of Emscripten's file system that "c:\" names.
inline constexpr std::string_view kDriveCFolder = "/c";

// The file system's form of a Windows path: "c:\dir\file" (either case of c) gives /c/dir/file,
// and backslashes become slashes everywhere; other paths keep their place (relative to the
// current folder or absolute).
std::string LocalPath(std::string_view windowsPath);
