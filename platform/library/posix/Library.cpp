// The Windows library functions over dlopen, dlsym and dlclose.
#include "platform/library/Library.h"

#include "platform/library/posix/BoundedUnload.h"
#include "platform/library/posix/DriveC.h"
#include "platform/library/posix/LibraryProbe.h"
#include "platform/library/posix/LoadedFile.h"
#include "platform/library/posix/SharedObjectFile.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// An open descriptor, closed with the object.
class TFileDescriptor {
public:
    explicit TFileDescriptor(int fd = -1) : fd_(fd) {}
    TFileDescriptor(TFileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    TFileDescriptor& operator=(TFileDescriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~TFileDescriptor() {
        if (fd_ >= 0)
            close(fd_);
    }
    int Get() const { return fd_; }

private:
    int fd_;
};

// The file at `path` opened for reading if it is a complete shared object of this machine,
// checked before the loader sees it; -1 otherwise. dlopen would block for ever on a FIFO, read a
// device, and map a file cut short as if it were whole (SIGBUS at the first missing page); so
// only a regular file is opened, without blocking, and checked through that descriptor.
TFileDescriptor OpenCheckedFile(const std::string& path) {
    struct stat info {};
    if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return TFileDescriptor();
    TFileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Get() < 0 || !IsCompleteSharedObject(file.Get()))
        return TFileDescriptor();
    return file;
}

// A file that passed its probe, held open until its load: the load must find that very file at
// its name, not another put there since (held open, its inode cannot go to another file).
struct TProbedFile {
    TFileDescriptor File;
    std::string Identity;
};

std::mutex probedMutex;
std::map<std::string, TProbedFile>& ProbedFiles() {
    static std::map<std::string, TProbedFile> files;
    return files;
}

// The absolute path of a file name as dlopen would take it relative to the current directory.
std::string Absolute(const std::string& name) {
    if (name.empty())
        return {};
    std::error_code error;
    std::string path = std::filesystem::absolute(name, error).string();
    return error ? std::string() : path;
}

// dlopen of the library file at `path`, once it is known to be a complete shared object, and,
// when it was probed, to be the file its probe loaded.
HMODULE LoadCheckedFile(const std::string& path) {
    if (OpenCheckedFile(path).Get() < 0)
        return nullptr;
    // By its name, not by /proc/self/fd/N: the module keeps its own path (dladdr, $ORIGIN), by
    // which it may find its data. Another file put in the name's place after its probe is found
    // out once it is loaded, and let go of before anything calls it.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return nullptr;
    std::lock_guard lock(probedMutex);
    const auto probed = ProbedFiles().find(Absolute(path));
    if (probed == ProbedFiles().end())
        return static_cast<HMODULE>(handle);
    const bool same = LoadedFileIdentity(handle) == probed->second.Identity;
    ProbedFiles().erase(probed);
    if (!same) {
        UnloadWithin(handle);
        return nullptr;
    }
    return static_cast<HMODULE>(handle);
}

// The absolute path of a file named as LoadLibraryByFullPath takes it; empty for none.
std::string FullPath(std::string_view fileName) {
    return Absolute(LocalPath(fileName));
}

} // namespace

HMODULE LoadLibraryA(const char* lpLibFileName) {
    if (lpLibFileName == nullptr)
        return nullptr;
    const std::string path = LocalPath(lpLibFileName);
    // A bare name is the system's to search; a path names the very file to check and load.
    if (!path.empty() && path.find('/') == std::string::npos)
        return static_cast<HMODULE>(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
    return LoadCheckedFile(path);
}

FARPROC GetProcAddress(HMODULE hModule, const char* lpProcName) {
    if (hModule == nullptr || lpProcName == nullptr)
        return nullptr;
    return reinterpret_cast<FARPROC>(dlsym(hModule, lpProcName));
}

BOOL FreeLibrary(HMODULE hLibModule) {
    // An unload that does not finish in time leaves the library loaded, and FALSE.
    return hLibModule != nullptr && UnloadWithin(hLibModule);
}

HMODULE LoadLibraryByFullPath(std::string_view fileName) {
    return LoadCheckedFile(FullPath(fileName));
}

bool LibraryLoadsInProbe(std::string_view fileName, std::initializer_list<const char*> entries) {
    const std::string path = FullPath(fileName);
    TFileDescriptor file = OpenCheckedFile(path);
    if (file.Get() < 0)
        return false;
    // The probe checks that it loaded this file, and the load that it loads it again.
    std::string identity = FileIdentity(file.Get());
    const bool passes = LibraryPassesProbe(path, entries, identity);
    std::lock_guard lock(probedMutex);
    if (passes)
        ProbedFiles()[path] = TProbedFile{std::move(file), std::move(identity)};
    else
        ProbedFiles().erase(path);
    return passes;
}
