// The running program's folder from /proc/self/exe, only while its name still leads to it.
#include "platform/library/posix/ProgramFolder.h"

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

std::string ProgramFolderOf(const char* programLink) {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink(programLink, error);
    if (error || !program.is_absolute())
        return {};
    // The link of a deleted program reads "<path> (deleted)", and another file may have taken
    // its path since: only a name that still leads to the program's own file counts.
    // The running file through an open descriptor, not stat of the link: a program run under
    // valgrind reads its own file that way, while the link itself leads to valgrind's.
    struct stat running {};
    struct stat named {};
    const int self = open(programLink, O_RDONLY | O_CLOEXEC);
    const bool opened = self >= 0 && fstat(self, &running) == 0;
    if (self >= 0)
        close(self);
    if (!opened || stat(program.c_str(), &named) != 0 || running.st_dev != named.st_dev ||
        running.st_ino != named.st_ino)
        return {};
    return program.parent_path().string();
}
