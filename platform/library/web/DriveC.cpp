// Windows paths on the web build's files, drive C being the folder /c.
#include "platform/library/web/DriveC.h"

#include <algorithm>

std::string LocalPath(std::string_view windowsPath) {
    std::string path;
    if (windowsPath.size() >= 2 && (windowsPath[0] == 'c' || windowsPath[0] == 'C') &&
        windowsPath[1] == ':') {
        path = kDriveCFolder;
        windowsPath.remove_prefix(2);
        if (windowsPath.empty() || (windowsPath[0] != '\\' && windowsPath[0] != '/'))
            path += '/';
    }
    path += windowsPath;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}
