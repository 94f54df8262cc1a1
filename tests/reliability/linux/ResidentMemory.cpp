// Resident memory from /proc/self/statm: its second field, in pages.
#include "tests/reliability/ResidentMemory.h"

#include <fstream>
#include <unistd.h>

std::uint64_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t size = 0;
    std::uint64_t resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}
