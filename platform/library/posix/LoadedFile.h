// Which file a library was loaded from, as the kernel names a mapped file: its device and inode
// as /proc/self/maps gives them ("fe:01 1234567"). The same naming for an open file and for a
// loaded library makes the two comparable whatever the file system (an overlay's maps and stat
// disagree); empty where it cannot be told (no /proc).
#pragma once

#include <string>

// The identity of the file open at `fd`, found by mapping its first page for a moment.
std::string FileIdentity(int fd);

// The identity of the file that the object of a dlopen handle was mapped from.
std::string LoadedFileIdentity(void* handle);
