// How much of the process is in physical memory now, in bytes.
#pragma once

#include <cstdint>

std::uint64_t ResidentBytes();
