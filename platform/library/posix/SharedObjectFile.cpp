// The ELF checks of a library file before dlopen.
#include "platform/library/posix/SharedObjectFile.h"

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <elf.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

#if defined(__x86_64__)
constexpr int kMachine = EM_X86_64;
#elif defined(__i386__)
constexpr int kMachine = EM_386;
#elif defined(__aarch64__)
constexpr int kMachine = EM_AARCH64;
#elif defined(__arm__)
constexpr int kMachine = EM_ARM;
#elif defined(__riscv)
constexpr int kMachine = EM_RISCV;
#elif defined(__powerpc64__)
constexpr int kMachine = EM_PPC64;
#elif defined(__powerpc__)
constexpr int kMachine = EM_PPC;
#elif defined(__s390__)
constexpr int kMachine = EM_S390;
#elif defined(__mips__)
constexpr int kMachine = EM_MIPS;
#elif defined(__loongarch__)
constexpr int kMachine = EM_LOONGARCH;
#else
#error "Name this machine's ELF e_machine value here."
#endif

// This machine's own class of ELF structures.
using TElfHeader = ElfW(Ehdr);
using TProgramHeader = ElfW(Phdr);
using TSectionHeader = ElfW(Shdr);

constexpr unsigned char kClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char kByteOrder =
    std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;

// Reads exactly `size` bytes at `offset`; false at the end of the file or on an error.
bool ReadAt(int fd, std::uint64_t offset, void* buffer, std::size_t size) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        const ssize_t got = pread(fd, bytes, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

// Whether [offset, offset + length) lies inside a file of `fileSize` bytes, without overflow.
bool InFile(std::uint64_t offset, std::uint64_t length, std::uint64_t fileSize) {
    return offset <= fileSize && length <= fileSize - offset;
}

bool HeaderFits(const TElfHeader& header) {
    return std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
           header.e_ident[EI_CLASS] == kClass && header.e_ident[EI_DATA] == kByteOrder &&
           header.e_ident[EI_VERSION] == EV_CURRENT && header.e_version == EV_CURRENT &&
           header.e_type == ET_DYN && header.e_machine == kMachine &&
           header.e_phentsize == sizeof(TProgramHeader) && header.e_phnum > 0;
}

bool ProgramHeadersFit(int fd, const TElfHeader& header, std::uint64_t fileSize) {
    const std::uint64_t tableSize = std::uint64_t{header.e_phnum} * sizeof(TProgramHeader);
    if (!InFile(header.e_phoff, tableSize, fileSize))
        return false;
    std::vector<TProgramHeader> segments(header.e_phnum);
    if (!ReadAt(fd, header.e_phoff, segments.data(), tableSize))
        return false;
    for (const TProgramHeader& segment : segments) {
        if (!InFile(segment.p_offset, segment.p_filesz, fileSize))
            return false;
    }
    return true;
}

bool SectionHeadersFit(int fd, const TElfHeader& header, std::uint64_t fileSize) {
    if (header.e_shoff == 0)
        return header.e_shnum == 0; // none at all, as a stripped-down object may have
    if (header.e_shentsize != sizeof(TSectionHeader))
        return false;
    std::uint64_t count = header.e_shnum;
    if (count == 0) {
        // 65280 sections or more: the count is in the first section header.
        TSectionHeader first{};
        if (!InFile(header.e_shoff, sizeof first, fileSize) ||
            !ReadAt(fd, header.e_shoff, &first, sizeof first))
            return false;
        count = first.sh_size;
    }
    return count <= fileSize / sizeof(TSectionHeader) &&
           InFile(header.e_shoff, count * sizeof(TSectionHeader), fileSize);
}

} // namespace

bool IsCompleteSharedObject(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0)
        return false;
    const auto fileSize = static_cast<std::uint64_t>(info.st_size);
    TElfHeader header{};
    return ReadAt(fd, 0, &header, sizeof header) && HeaderFits(header) &&
           ProgramHeadersFit(fd, header, fileSize) && SectionHeadersFit(fd, header, fileSize);
}
