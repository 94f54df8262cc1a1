// Identities read from /proc/self/maps, by an address inside the mapping.
#include "platform/library/posix/LoadedFile.h"

#include <cstdint>
#include <cstdio>
#include <dlfcn.h>
#include <link.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The device and inode of the mapping that holds `address`; empty when none does.
std::string MappingIdentity(const void* address) {
    std::FILE* maps = std::fopen("/proc/self/maps", "re");
    if (maps == nullptr)
        return {};
    const auto wanted = reinterpret_cast<std::uintptr_t>(address);
    std::string identity;
    unsigned long start = 0, end = 0, inode = 0;
    char device[32];
    // start-end permissions offset device inode [path]
    while (std::fscanf(maps, "%lx-%lx %*s %*s %31s %lu%*[^\n]", &start, &end, device, &inode) ==
           4) {
        if (wanted >= start && wanted < end) {
            if (inode != 0)
                identity = std::string(device) + ' ' + std::to_string(inode);
            break;
        }
    }
    std::fclose(maps);
    return identity;
}

} // namespace

std::string FileIdentity(int fd) {
    const long page = sysconf(_SC_PAGESIZE);
    void* mapping = mmap(nullptr, static_cast<std::size_t>(page), PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapping == MAP_FAILED)
        return {};
    std::string identity = MappingIdentity(mapping);
    munmap(mapping, static_cast<std::size_t>(page));
    return identity;
}

std::string LoadedFileIdentity(void* handle) {
    link_map* map = nullptr;
    // Its dynamic section lies inside one of the file's mappings, whatever its load address.
    if (handle == nullptr || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr ||
        map->l_ld == nullptr)
        return {};
    return MappingIdentity(map->l_ld);
}
