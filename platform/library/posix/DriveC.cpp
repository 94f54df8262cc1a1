// Drive C of the library shim: a folder found from the running program's own file, which tests
// may move.
#include "platform/library/posix/DriveC.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace {

std::string& DriveCFolder() {
    static std::string folder = DriveCFolderOf("/proc/self/exe");
    return folder;
}

} // namespace

std::string_view DriveCFromProgramFolder() {
    return LINTUVO_DRIVE_C_FROM_PROGRAM;
}

std::string DriveCFolderOf(const char* programLink) {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink(programLink, error);
    if (error || !program.is_absolute())
        return {};
    // The link of a deleted program reads "<path> (deleted)", and another file may have taken
    // its path since: only a name that still leads to the program's own file counts.
    struct stat running {};
    struct stat named {};
    if (stat(programLink, &running) != 0 || stat(program.c_str(), &named) != 0 ||
        running.st_dev != named.st_dev || running.st_ino != named.st_ino)
        return {};
    return (program.parent_path() / DriveCFromProgramFolder()).lexically_normal().string();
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
        if (windowsPath.empty() || (windowsPath[0] != '\\' && windowsPath[0] != '/'))
            path += '/';
    }
    path += windowsPath;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}
