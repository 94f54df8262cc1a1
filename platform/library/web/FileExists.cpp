// FileExists over stat(), on the drive C mapping: Emscripten's file system, or in a program
// without one the library loader's drive (Drive.js).
#include "platform/library/Library.h"

#include "platform/library/web/DriveC.h"

#include <sys/stat.h>

bool FileExists(std::string_view fileName) {
    const std::string path = LocalPath(fileName);
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
