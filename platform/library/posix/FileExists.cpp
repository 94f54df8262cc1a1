// FileExists over stat(), on the shim's drive C mapping.
#include "platform/library/Library.h"

#include "platform/library/posix/DriveC.h"

#include <sys/stat.h>

bool FileExists(std::string_view fileName) {
    // A regular file, links followed: a FIFO or a device is no file one could load or read.
    const std::string path = LocalPath(fileName);
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
