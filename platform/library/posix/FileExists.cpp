// FileExists over stat(), on the shim's drive C mapping.
#include "platform/library/Library.h"

#include "platform/library/posix/DriveC.h"

#include <sys/stat.h>

bool FileExists(std::string_view fileName) {
    struct stat info {};
    return stat(LocalPath(fileName).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}
