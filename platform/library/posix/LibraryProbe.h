// The probe: a library file is loaded first in a short-lived process of its own (the program
// lintuvo-probe, installed beside the program), so that a file that would kill or hang the
// loader (a copy whose end is zeros, a broken hash table, a constructor that faults or loops)
// ends that process instead of this one.
//
// What the probe cannot catch: a fault that comes only when an entry is called (the probe calls
// none) or only on a later call; damage that shows only under what the program has and the probe
// lacks (its other libraries, threads and environment, a display, a sound server); a file
// replaced between the probe and the load; and a module that starts something at load that
// outlives the probe unnoticed (a process of its own). It only ever runs the library's load and
// unload, so a library that speaks or opens a device at load does so in the probe too.
#pragma once

#include <chrono>
#include <initializer_list>
#include <string>
#include <string_view>

// The relative path from the program's own folder to the probe program, fixed at build time from
// the install folders (bin/ to libexec/lintuvo/lintuvo-probe).
std::string_view LibraryProbeFromProgramFolder();

// Points the probe at another program file, for tests; until then it is the one at its place
// relative to the running program (found once). Empty: no probe program, so nothing passes it.
// Not thread-safe: call it before anything loads.
void SetLibraryProbeProgram(std::string_view file);

// How long a probe may take before it counts as hung: far more than the milliseconds a sound
// library takes, even on a slow, busy machine.
constexpr std::chrono::milliseconds kLibraryProbeLimit{3000};

// Whether the probe program loaded the library at `path` (as dlopen takes it), looked up
// `entries`, unloaded it and exited 0 within `limit`. It starts with no signal blocked or
// ignored, no descriptor but standard error (input and output are /dev/null), and only the
// environment that the loader and the sanitizers read (leak checks off); one that runs too long
// is killed and reaped.
bool LibraryPassesProbe(const std::string& path, std::initializer_list<const char*> entries,
                        std::chrono::milliseconds limit = kLibraryProbeLimit);
