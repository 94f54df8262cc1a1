// Drive C of the library shim: a folder fixed at build time, which tests may move.
#include "platform/library/posix/DriveC.h"

#include <algorithm>

namespace {

std::string& DriveCFolder() {
    static std::string folder = LINTUVO_DRIVE_C;
    return folder;
}

} // namespace

void SetDriveCFolder(std::string_view folder) {
    DriveCFolder() = folder;
}

std::string LocalPath(std::string_view windowsPath) {
    std::string path;
    if (windowsPath.size() >= 2 && (windowsPath[0] == 'c' || windowsPath[0] == 'C') &&
        windowsPath[1] == ':') {
        path = DriveCFolder();
        windowsPath.remove_prefix(2);
        if (windowsPath.empty() || (windowsPath[0] != '\\' && windowsPath[0] != '/'))
            path += '/';
    }
    path += windowsPath;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}
