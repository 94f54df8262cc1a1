// Resident memory on Windows: the process's working set.
#include "tests/reliability/ResidentMemory.h"

#include "platform/Windows.h"

#include <psapi.h>

std::uint64_t ResidentBytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return 0;
    return counters.WorkingSetSize;
}
