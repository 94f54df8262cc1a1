// Drive C of the library shim: a folder found from the running program's own file, which tests
// may move.
#include "platform/library/posix/DriveC.h"

#include "platform/library/posix/ProgramFolder.h"

#include <algorithm>
#include <filesystem>

namespace {

// Rewrites Windows paths as local ones, with drive C mapped to one folder shared by the whole
// process. That folder is derived from the program's location on first use, and SetDriveCFolder
// replaces the same string that LocalPath reads.
std::string& DriveCFolder() {
    static std::string folder = DriveCFolderOf("/proc/self/exe");
    return folder;
}

} // namespace

std::string_view DriveCFromProgramFolder() {
    return LINTUVO_DRIVE_C_FROM_PROGRAM;
}

std::string DriveCFolderOf(const char* programLink) {
    const std::string folder = ProgramFolderOf(programLink);
    if (folder.empty())
        return {};
    return (std::filesystem::path(folder) / DriveCFromProgramFolder()).lexically_normal().string();
}

void SetDriveCFolder(std::string_view folder) {
    DriveCFolder() = folder;
}

std::string LocalPath(std::string_view windowsPath) {
    std::string path;
    if (windowsPath.size() >= 2 && (windowsPath[0] == 'c' || windowsPath[0] == 'C') &&
        windowsPath[1] == ':') {
        if (DriveCFolder().empty())
            return {};
        path = DriveCFolder();
        windowsPath.remove_prefix(2);
        // A slash is added only where the path brings no separator: with the folder /x, "c:a" and
        // "c:\a" both give /x/a, and "c:" alone gives /x/.
        if (windowsPath.empty() || (windowsPath[0] != '\\' && windowsPath[0] != '/'))
            path += '/';
    }
    path += windowsPath;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}
