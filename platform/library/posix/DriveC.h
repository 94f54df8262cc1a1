// Where the library shim finds drive C off Windows, and how a Windows path names a file there.
#pragma once

#include <string>
#include <string_view>

// The relative path from the program's own folder to its drive C folder, fixed at build time
// from the install folders (bin/ to lib/.../lintuvo/drive_c), so that the program finds its
// drive C under whatever prefix it was installed.
std::string_view DriveCFromProgramFolder();

// The drive C folder of the program that `programLink` (a link to its file, as /proc/self/exe
// is) names; empty when there is no such link (/proc not mounted) or its file is no longer there
// under that name (deleted or replaced since it started): then drive C names no folder.
std::string DriveCFolderOf(const char* programLink);

// Points drive C at another folder, for tests; until then it is the running program's own
// (DriveCFolderOf("/proc/self/exe"), found once). Not thread-safe: call it before anything loads.
void SetDriveCFolder(std::string_view folder);

// The local form of a Windows path: "c:\dir\file" (either case of c) gives <drive C>/dir/file,
// and backslashes become slashes everywhere. Empty for a path on drive C while drive C names no
// folder: such a path names no file.
std::string LocalPath(std::string_view windowsPath);
