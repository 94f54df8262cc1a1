// The probe: a library file is loaded first in a short-lived process of its own (the program
// lintuvo-probe, installed beside the program), so that a file that would kill or hang the
// loader (a copy whose end is zeros, a broken hash table, a constructor that faults or loops)
// ends that process instead of this one.
//
// Besides the load, the look-up of the entries and the unload, the probe makes the harmless
// calls of the entries it knows (ProbeCalls.h). What it cannot catch: a fault that comes only on
// a later call or with a text; damage that shows only under what the program has and the probe
// lacks (its other libraries, threads and environment, a display, a sound server); and a module
// that starts something that outlives the probe unnoticed (a process of its own). A library that
// speaks or opens a device at load does so in the probe too. A file replaced after its probe is
// found out at its load (Library.cpp), but by then it has run its own start-up code.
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

// Whether the probe program loaded the library at `path` (as dlopen takes it), found it to be
// the file of `identity` (LoadedFile.h; empty: any), looked up `entries`, made its calls,
// unloaded it and exited 0 within `limit`. It starts with no signal blocked or
// ignored, no descriptor but standard error (input and output are /dev/null), and only the
// environment that the loader and the sanitizers read (leak checks off); one that runs too long
// is killed and reaped.
bool LibraryPassesProbe(const std::string& path, std::initializer_list<const char*> entries,
                        const std::string& identity = {},
                        std::chrono::milliseconds limit = kLibraryProbeLimit);
